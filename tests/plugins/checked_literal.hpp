#pragma once

#include <climits>
#include <cstdint>
#include <stdexcept>
#include <string>

// `lit` as a solver's 32-bit literal; the error names the fixture `solver`.
inline int CheckedLiteral(int64_t lit, const char* solver) {
    if (lit == 0 || lit > INT_MAX || lit < -INT_MAX) {
        throw std::invalid_argument(std::string(solver) + ": invalid literal " + std::to_string(lit));
    }
    return static_cast<int>(lit);
}
