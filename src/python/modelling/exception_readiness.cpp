#include "python/modelling/exception_readiness.hpp"

#include <exception>
#include <new>

ExceptionStateReady::ExceptionStateReady() noexcept {
    // Reads the thread's exception state, which allocates it on first use
    // (volatile: the function is pure, an unused call would be dropped).
    volatile int uncaught = std::uncaught_exceptions();
    static_cast<void>(uncaught);
}

void prepareExceptionHandling() {
    try {
        throw std::bad_alloc();
    } catch (const std::bad_alloc &) {
    }
}
