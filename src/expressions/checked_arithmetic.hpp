#pragma once

#include <cstdint>
#include <stdexcept>

// Signed 64-bit arithmetic that reports overflow as a runtime error.
namespace expressions_detail {

[[noreturn]] inline void overflow() {
    throw std::runtime_error("Integer overflow (the value does not fit in 64 bits)");
}

inline int64_t checkedAdd(int64_t a, int64_t b) {
    int64_t r;
    if (__builtin_add_overflow(a, b, &r)) overflow();
    return r;
}
inline int64_t checkedSubtract(int64_t a, int64_t b) {
    int64_t r;
    if (__builtin_sub_overflow(a, b, &r)) overflow();
    return r;
}
inline int64_t checkedMultiply(int64_t a, int64_t b) {
    int64_t r;
    if (__builtin_mul_overflow(a, b, &r)) overflow();
    return r;
}
inline int64_t checkedNegate(int64_t a) { return checkedSubtract(0, a); }

}  // namespace expressions_detail
