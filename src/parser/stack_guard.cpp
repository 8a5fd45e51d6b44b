#include "parser/stack_guard.hpp"

#include <pthread.h>

#include <algorithm>

#include "parser/nesting_limit.hpp"

namespace parser {

StackGuard::StackGuard(std::size_t reserve) {
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0) return;
    void* low = nullptr;
    std::size_t size = 0;
    if (pthread_attr_getstack(&attributes, &low, &size) == 0)
        floor_ = static_cast<const char*>(low) + std::min(reserve, size / 4);
    pthread_attr_destroy(&attributes);
}

void StackGuard::check() const {
    // the stack grows downwards on the supported platforms
    if (floor_ != nullptr && static_cast<const char*>(__builtin_frame_address(0)) < floor_) refuseNesting();
}

}  // namespace parser
