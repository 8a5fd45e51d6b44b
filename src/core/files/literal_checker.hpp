#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace Korvanel::dimacs::detail {

// Finds repeated and opposite literals within one clause in constant time per
// literal: each variable is stamped with the clause it last appeared in and
// its sign there. Variables beyond the direct table go to a hash map.
class LiteralChecker {
public:
    // Sizes the direct table for variables up to `largestVariable`.
    void expect(std::uint64_t largestVariable);

    // Throws "Repeated literal found" or "Opposite lits found".
    void add(std::int64_t literal, std::uint64_t variable) {
        const std::uint32_t mark = (clause_ << 1) | (literal < 0 ? 1u : 0u);
        std::uint32_t& slot = variable < stamps_.size() ? stamps_[variable] : slotFor(variable);
        if ((slot >> 1) == clause_) reject(slot == mark);
        slot = mark;
    }

    // Starts a new clause.
    void nextClause() {
        if (++clause_ == kClauseLimit) restart();
    }

private:
    static constexpr std::uint32_t kClauseLimit = 1u << 31;

    std::uint32_t& slotFor(std::uint64_t variable);
    [[noreturn]] static void reject(bool repeated);
    void restart();

    std::vector<std::uint32_t> stamps_;
    std::unordered_map<std::uint64_t, std::uint32_t> farStamps_;
    std::uint32_t clause_ = 1;
};

}  // namespace Korvanel::dimacs::detail
