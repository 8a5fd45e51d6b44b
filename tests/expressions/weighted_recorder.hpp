#pragma once

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <korvanel/wclause_container.hpp>

// A weighted container that records every call, soft and hard clauses in one
// list (no weight = hard).
class WeightedRecorder : public Korvanel::WClauseContainer {
public:
    using Calls = std::vector<std::pair<std::optional<uint64_t>, Korvanel::Clause>>;

    uint64_t max_var() const override { return 0; }
    void set_minimum_var(uint64_t) override {}
    void add_clause(const Korvanel::Clause& clause, Korvanel::Weight weight) override {
        std::optional<uint64_t> w;
        if (!Korvanel::is_hard(weight)) w = std::get<0>(weight);
        calls.emplace_back(w, clause);
    }

    // For every assignment of variables 1..count satisfying the hard clauses,
    // calls visit(value of a literal, constant + satisfied weight); returns
    // the best such total.
    std::optional<int64_t> forEachFeasible(
        int count, int64_t constant,
        const std::function<void(const std::function<bool(int64_t)>&, int64_t)>& visit) const {
        std::optional<int64_t> best;
        for (uint64_t bits = 0; bits < (uint64_t{1} << count); ++bits) {
            const std::function<bool(int64_t)> value = [bits](int64_t literal) {
                const bool v = (bits >> (std::llabs(literal) - 1)) & 1;
                return literal > 0 ? v : !v;
            };
            int64_t total = constant;
            bool feasible = true;
            for (const auto& [weight, clause] : calls) {
                bool satisfied = false;
                for (int64_t literal : clause) satisfied = satisfied || value(literal);
                if (!weight && !satisfied) feasible = false;
                if (weight && satisfied) total += static_cast<int64_t>(*weight);
            }
            if (!feasible) continue;
            visit(value, total);
            if (!best || total > *best) best = total;
        }
        return best;
    }

    Calls calls;
};
