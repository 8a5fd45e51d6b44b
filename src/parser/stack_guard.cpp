#include "parser/stack_guard.hpp"

#include <pthread.h>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace parser {

namespace {

struct StackBounds {
    const char* low = nullptr;  // nullptr when unknown
    std::size_t size = 0;
};

// The calling thread's stack, looked up once per thread: the lookup reads
// /proc on the main thread, far too slow to repeat for every parse.
const StackBounds& threadStack() {
    thread_local StackBounds const bounds = [] {
        StackBounds found;
        pthread_attr_t attributes;
        if (pthread_getattr_np(pthread_self(), &attributes) != 0) return found;
        void* low = nullptr;
        std::size_t size = 0;
        if (pthread_attr_getstack(&attributes, &low, &size) == 0) {
            found.low = static_cast<const char*>(low);
            found.size = size;
        }
        pthread_attr_destroy(&attributes);
        return found;
    }();
    return bounds;
}

}  // namespace

StackGuard::StackGuard(std::size_t reserve) {
    const StackBounds& stack = threadStack();
    if (stack.low != nullptr) floor_ = stack.low + std::min(reserve, stack.size / 4);
}

void StackGuard::check() const {
    // the stack grows downwards on the supported platforms
    if (floor_ != nullptr && static_cast<const char*>(__builtin_frame_address(0)) < floor_) refuse();
}

void StackGuard::refuse() {
    throw std::runtime_error("Expression is nested too deeply for this thread: its stack (" +
                             std::to_string(threadStack().size / 1024) + " KiB) is too small for this depth");
}

}  // namespace parser
