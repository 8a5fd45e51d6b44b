#pragma once

#include <cstddef>
#include <functional>

// Runs `body` on a new thread with a stack of `stack_bytes` and waits for it;
// an exception thrown by `body` is rethrown on the calling thread.
void runWithStack(std::size_t stack_bytes, const std::function<void()>& body);
