#pragma once

#include <cstddef>

namespace parser {

// Backstop for the recursion of the grammar and of the conversions of what
// it read, on threads with small stacks: check() throws a runtime error
// saying that the thread's stack is too small for the depth, once fewer than
// `reserve` bytes (at most a quarter of the stack) of the calling thread's
// stack are left. Does nothing where the stack bounds are unknown.
class StackGuard {
public:
    explicit StackGuard(std::size_t reserve);
    void check() const;

private:
    [[noreturn]] static void refuse();

    const char* floor_ = nullptr;
};

}  // namespace parser
