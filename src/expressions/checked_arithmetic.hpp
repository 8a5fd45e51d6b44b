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

// A value that is exact, or only known modulo 2^64 after an overflow.
struct FoldedValue {
    int64_t value;
    bool exact;
};

inline FoldedValue foldedAdd(FoldedValue a, FoldedValue b) {
    int64_t r;
    const bool overflow = __builtin_add_overflow(a.value, b.value, &r);
    return {r, a.exact && b.exact && !overflow};
}
// A product with an exact 0 is an exact 0.
inline FoldedValue foldedMultiply(FoldedValue a, FoldedValue b) {
    if ((a.exact && a.value == 0) || (b.exact && b.value == 0)) return {0, true};
    int64_t r;
    const bool overflow = __builtin_mul_overflow(a.value, b.value, &r);
    return {r, a.exact && b.exact && !overflow};
}
inline FoldedValue foldedNegate(FoldedValue a) {
    int64_t r;
    const bool overflow = __builtin_sub_overflow(int64_t{0}, a.value, &r);
    return {r, a.exact && !overflow};
}

}  // namespace expressions_detail
