#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "korvanel/clause_container.hpp"
#include "korvanel/solving_budget.hpp"

namespace Korvanel {

// A clause container that decides its formula.
class NonIncrSatSolver : public ClauseContainer {
public:
    ~NonIncrSatSolver() override;

    NonIncrSatSolver* clone() override;
    // true: satisfiable, false: unsatisfiable, nothing: not determined.
    virtual std::optional<bool> solve(const std::vector<int64_t>& assumptions,
                                      const SolvingBudget& budget) = 0;
    virtual std::vector<int64_t> model() = 0;
    virtual std::optional<bool> val_lit(int64_t lit);
    virtual std::pair<bool, std::vector<int64_t>> propagate(const std::vector<int64_t>& assumptions);
    virtual std::vector<int64_t> core();
    virtual bool failed(int64_t lit);
    // May be called from another thread at any moment of a solve call.
    virtual void interrupt();
    virtual void phase(int64_t lit);
    virtual void unphase(int64_t lit);
    virtual std::optional<bool> get_phase(int64_t lit);
    virtual std::optional<bool> is_fixed(int64_t lit);
    virtual bool is_frozen(int64_t lit);
    virtual void freeze(int64_t lit);
    virtual void melt(int64_t lit);
    virtual void simplify(uint32_t num_rounds);
    virtual int64_t num_conflicts();
    virtual int32_t num_active_vars();
    virtual void assume(int64_t lit);
};

}  // namespace Korvanel
