#pragma once

#include "core/files/dimacs_text.hpp"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace Korvanel::dimacs::detail {

// Finds repeated and opposite literals within one clause in constant time per
// literal: a byte per variable holds the sign it has in the current clause
// (cleared when the clause ends), small enough to stay in cache. Variables
// beyond the direct table are stamped with the clause number in a hash map.
class LiteralChecker {
public:
    // Sizes the direct table for variables up to `largestVariable`.
    void expect(std::uint64_t largestVariable);

    // Throws "Repeated literal found" or "Opposite lits found".
    void add(std::int64_t literal, std::uint64_t variable) {
        const std::uint8_t sign = literal < 0 ? 2 : 1;
        if (variable < marks_.size()) {
            std::uint8_t& mark = marks_[variable];
            if (mark != 0) reject(mark == sign);
            mark = sign;
        } else {
            addFar(variable, sign);
        }
    }

    // Forgets the literals of the clause that just ended.
    template <typename Literals>
    void endClause(const Literals& literals) {
        for (const std::int64_t literal : literals) {
            const std::uint64_t variable = magnitude(literal);
            if (variable < marks_.size()) marks_[variable] = 0;
        }
        ++clause_;
    }

private:
    void addFar(std::uint64_t variable, std::uint8_t sign);
    [[noreturn]] static void reject(bool repeated);

    std::vector<std::uint8_t> marks_;
    // variable -> (clause number << 2) | sign, for variables beyond the table
    std::unordered_map<std::uint64_t, std::uint64_t> farStamps_;
    std::uint64_t clause_ = 1;
};

}  // namespace Korvanel::dimacs::detail
