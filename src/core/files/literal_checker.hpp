#pragma once

#include "core/files/dimacs_text.hpp"

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace Korvanel::dimacs::detail {

// Finds repeated and opposite literals within one clause in constant time per
// literal. The first literals of a clause are compared with each other
// directly (no memory beyond the clause is touched); from kScanLimit literals
// on, a byte per variable holds the sign it has in the current clause
// (cleared when the clause ends); the table grows with the variables met, up
// to a bound beyond which variables are stamped with the clause number in a
// hash map.
class LiteralChecker {
public:
    // Checks `literal` against the literals `earlier` of its clause, before
    // it is appended to them. Throws "Repeated literal found" or "Opposite
    // lits found".
    template <typename Literals>
    void add(const Literals& earlier, std::int64_t literal) {
        const std::uint64_t variable = magnitude(literal);
        if (variable > largest_) largest_ = variable;
        const std::size_t size = earlier.size();
        if (size < kScanLimit) {
            // Earlier literals are distinct variables, so one match decides.
            for (const std::int64_t other : earlier) {
                if (magnitude(other) == variable) reject(other == literal);
            }
            return;
        }
        if (size == kScanLimit) {
            for (const std::int64_t other : earlier) mark(other, magnitude(other));
        }
        mark(literal, variable);
    }

    // Forgets the literals of the clause that just ended.
    template <typename Literals>
    void endClause(const Literals& literals) {
        if (literals.size() > kScanLimit) {
            for (const std::int64_t literal : literals) {
                const std::uint64_t variable = magnitude(literal);
                if (variable < marks_.size()) marks_[variable] = 0;
            }
        }
        ++clause_;
    }

    // The largest variable added so far.
    std::uint64_t largestVariable() const noexcept { return largest_; }
    // The number of clauses ended so far.
    std::uint64_t clausesEnded() const noexcept { return clause_ - 1; }

private:
    static constexpr std::size_t kScanLimit = 8;

    void mark(std::int64_t literal, std::uint64_t variable) {
        const std::uint8_t sign = literal < 0 ? 2 : 1;
        if (variable < marks_.size()) {
            std::uint8_t& mark = marks_[variable];
            if (mark != 0) reject(mark == sign);
            mark = sign;
        } else {
            markFar(variable, sign);
        }
    }

    void markFar(std::uint64_t variable, std::uint8_t sign);
    [[noreturn]] static void reject(bool repeated);

    std::vector<std::uint8_t> marks_;
    // variable -> (clause number << 2) | sign, for variables beyond the table
    std::unordered_map<std::uint64_t, std::uint64_t> farStamps_;
    std::uint64_t clause_ = 1;  // number of the current clause
    std::uint64_t largest_ = 0;
};

}  // namespace Korvanel::dimacs::detail
