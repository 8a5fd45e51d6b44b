#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// Counters of what the driver and the pre-encoder did; all start at 0.
//  0 BDD encodings, 1 unused, 2 cardinality encodings, 3 adder encodings,
//  4 at-most-one dispatches, 5 settled by one clause, 6 trivial,
//  7 classified at-most-one, 8 at-most-k, 9 general.
struct statistic {
    std::array<int32_t, 10> counters{};

    int32_t& operator[](std::size_t index) { return counters.at(index); }
    int32_t operator[](std::size_t index) const { return counters.at(index); }
};
