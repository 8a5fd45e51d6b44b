#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pbtest {

// A small DPLL solver (two watched literals, chronological backtracking)
// for checking encodings: the clauses are fixed at construction and each
// solve call asks whether they are satisfiable under some assumptions.
class SatChecker {
public:
    explicit SatChecker(const std::vector<std::vector<int>>& clauses);

    bool solve(const std::vector<int>& assumptions);

private:
    struct Level {
        std::size_t trailSize;
        int literal;
        bool flipped;
        bool assumption;
    };

    static std::size_t index(int lit) { return 2 * static_cast<std::size_t>(lit < 0 ? -lit : lit) + (lit < 0); }
    int value(int lit) const;  // 1 true, 0 false, -1 unassigned
    void assign(int lit);
    void undoTo(std::size_t trailSize);
    bool propagate();
    void ensureVariable(int lit);

    std::vector<std::vector<int>> clauses;
    std::vector<std::vector<std::size_t>> watches;
    std::vector<int8_t> values;  // per variable: -1, 0, 1
    std::vector<int> trail;
    std::vector<Level> levels;
    std::size_t queueHead = 0;
    std::size_t rootTrail = 0;
    bool rootConflict = false;
};

}  // namespace pbtest
