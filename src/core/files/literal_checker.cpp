/*
 * Holds the slow paths of LiteralChecker: growing the direct table, stamping variables beyond it,
 * and raising the clause error.
 */
#include "core/files/literal_checker.hpp"

#include <algorithm>
#include <stdexcept>

namespace Korvanel::dimacs::detail {

namespace {

// Variables below this bound are marked in the direct table (a byte each).
constexpr std::uint64_t kDirectLimit = std::uint64_t{1} << 26;

}  // namespace

void LiteralChecker::markFar(std::uint64_t variable, std::uint8_t sign) {
    if (variable < kDirectLimit) {
        // The table at least doubles, or grows just past the variable: size 8 and variable 100
        // give 101 bytes, capped at kDirectLimit.
        const std::uint64_t grown = std::max<std::uint64_t>(marks_.size() * 2, variable + 1);
        marks_.resize(std::min(grown, kDirectLimit), 0);
        mark(sign == 2 ? -1 : 1, variable);
        return;
    }
    std::uint64_t& stamp = farStamps_[variable];
    // A stamp from an earlier clause is simply overwritten, so the map needs no clearing at
    // endClause().
    if ((stamp >> 2) == clause_) reject((stamp & 3) == sign);
    stamp = (clause_ << 2) | sign;
}

void LiteralChecker::reject(bool repeated) {
    throw TextError<std::runtime_error>(repeated ? "Repeated literal found" : "Opposite lits found");
}

}  // namespace Korvanel::dimacs::detail
