#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "korvanel/maxsat_answer.hpp"
#include "korvanel/solving_budget.hpp"
#include "korvanel/wclause_container.hpp"

namespace Korvanel {

// A weighted clause container that optimises its formula.
class NonIncrMaxSatSolver : public WClauseContainer {
public:
    ~NonIncrMaxSatSolver() override;

    NonIncrMaxSatSolver* clone() override;
    virtual MAXSAT_ANSWER solve(const std::vector<int64_t>& assumptions,
                                const SolvingBudget& budget) = 0;
    // Default: total_weight() - cost(), unsigned 64-bit.
    virtual uint64_t benefit() const;
    virtual uint64_t cost() const = 0;
    virtual std::vector<int64_t> model() = 0;
    virtual uint64_t lower_bound();
    virtual std::pair<uint64_t, std::vector<int64_t>> core();
    // May be called from another thread at any moment of a solve call.
    virtual void interrupt();
    virtual void simplify(uint32_t num_rounds);
    virtual uint64_t num_conflicts();
    virtual void assume(int64_t lit);
    virtual std::optional<bool> val_lit(int64_t lit);
};

}  // namespace Korvanel
