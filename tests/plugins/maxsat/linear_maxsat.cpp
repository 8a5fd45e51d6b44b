// A MaxSatSolver plug-in: linear search from above over a CaDiCaL SAT core.
// Every soft clause gets a relaxation variable; each model found bounds the
// cost of the next one through a weighted totalizer over the relaxation
// variables, until the SAT core proves that no cheaper model exists.
// Compile definitions:
//   FIXTURE_NAME          implementation name
//   FIXTURE_NO_INTERRUPT  keep the interface's default interrupt()
// The budget: num_conflicts limits each SAT call, cpu_time_seconds the whole
// solve; an interrupted or exhausted solve answers SATISFIABLE or UNKNOWN.
// For tests, get("interrupt_calls") counts the interrupt() calls and
// get("interrupted_elsewhere") tells whether all came from a thread other
// than the one that started the last solve.
#include <cadical.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/literal.hpp"
#include "korvanel/korvanel.hpp"
#include "checked_literal.hpp"
#include "weighted_totalizer.hpp"

namespace {

using namespace Korvanel;
using maxsat_fixture::WeightedTotalizer;

int toCadical(int64_t lit) { return CheckedLiteral(lit, "linear_maxsat"); }

// Unlike the SAT plug-in, the deadline here is measured on the steady clock.
class Stopper : public CaDiCaL::Terminator {
public:
    bool terminate() override {
        if (interrupted.load()) return true;
        return deadline && std::chrono::steady_clock::now() >= *deadline;
    }

    std::atomic<bool> interrupted{false};
    std::optional<std::chrono::steady_clock::time_point> deadline;
};

struct SoftClause {
    uint64_t weight;
    Clause clause;
};

class LinearMaxSat : public MaxSatSolver {
public:
    uint64_t max_var() const override { return maxVar_; }

    // Only ever raises the count, and rejects variables that would not fit in a CaDiCaL int.
    void set_minimum_var(uint64_t var) override {
        if (var > static_cast<uint64_t>(INT_MAX)) throw std::invalid_argument("linear_maxsat: too many variables");
        maxVar_ = std::max(maxVar_, var);
    }

    // All literals are checked before anything is stored, so an invalid literal leaves the formula
    // unchanged. Index 0 of a finite weight holds its value.
    void add_clause(const Clause& clause, Weight weight) override {
        for (int64_t lit : clause) toCadical(lit);
        for (int64_t lit : clause) set_minimum_var(Korvanel::detail::magnitude(lit));
        if (is_hard(weight)) {
            hard_.push_back(clause);
        } else {
            const uint64_t w = std::get<0>(weight);
            soft_.push_back({w, clause});
            totalWeight_ += w;
        }
    }

    // For example, soft weights 2, 2 and 5 plus one hard clause give {2: 2, 5: 1, TOP_WEIGHT: 1}.
    std::unordered_map<Weight, int32_t> num_clauses() const override {
        std::unordered_map<Weight, int32_t> counts;
        for (const auto& soft : soft_) ++counts[Weight(std::in_place_index<0>, soft.weight)];
        if (!hard_.empty()) counts[Weight(SPECIAL_WEIGHTS::TOP_WEIGHT)] = static_cast<int32_t>(hard_.size());
        return counts;
    }

    uint64_t total_weight() const override { return totalWeight_; }

    MAXSAT_ANSWER solve(const std::vector<int64_t>& assumptions, const SolvingBudget& budget) override {
        // Recorded so that interrupt() can tell whether it is called from the solving thread.
        solvingThread_.store(std::this_thread::get_id());
        for (int64_t lit : assumptions) toCadical(lit);
        for (int64_t lit : assumptions) set_minimum_var(Korvanel::detail::magnitude(lit));
        if (budget.cpu_time_seconds) {
            stopper_.deadline = std::chrono::steady_clock::now() + std::chrono::seconds(*budget.cpu_time_seconds);
        }
        MAXSAT_ANSWER answer = search(assumptions, budget);
        // Cleared only now, so that an interruption arriving before the search
        // began still stops it.
        stopper_.deadline.reset();
        stopper_.interrupted.store(false);
        return answer;
    }

    uint64_t cost() const override {
        if (!best_) throw NotSolvedException("linear_maxsat: no solution");
        return bestCost_;
    }

    std::vector<int64_t> model() override {
        if (!best_) throw NotSolvedException("linear_maxsat: no solution");
        return *best_;
    }

    std::optional<bool> val_lit(int64_t lit) override {
        // best_ holds one literal per variable in order, so variable v is at index v - 1; the
        // answer is true when the model's sign matches the literal's sign.
        const uint64_t var = static_cast<uint64_t>(std::llabs(toCadical(lit)));
        if (!best_ || var > best_->size()) return std::nullopt;
        return ((*best_)[var - 1] > 0) == (lit > 0);
    }

#ifndef FIXTURE_NO_INTERRUPT
    void interrupt() override {
        ++interruptCalls_;
        // Any interrupt made on the solving thread makes interrupted_elsewhere false for the rest
        // of this object's life.
        if (std::this_thread::get_id() == solvingThread_.load()) interruptedHere_ = true;
        stopper_.interrupted.store(true);
    }
#endif

    Value get(const std::string& name) override {
        if (name == "interrupt_calls") return Value(int64_t{interruptCalls_.load()});
        if (name == "interrupted_elsewhere") return Value(interruptCalls_.load() > 0 && !interruptedHere_.load());
        return MaxSatSolver::get(name);
    }

private:
    // Builds a fresh CaDiCaL instance for each solve. Fresh variables are numbered above
    // max_var(): first one relaxation variable per soft clause, then the totalizer's variables.
    MAXSAT_ANSWER search(const std::vector<int64_t>& assumptions, const SolvingBudget& budget) {
        CaDiCaL::Solver sat;
        sat.set("quiet", 1);
        sat.connect_terminator(&stopper_);
        int top = static_cast<int>(maxVar_);
        for (const Clause& clause : hard_) addClause(sat, clause);
        std::vector<std::pair<uint64_t, int>> relaxed;
        for (const SoftClause& soft : soft_) {
            // A soft clause of weight 0 can never add cost, so it is left out of the SAT instance.
            if (soft.weight == 0) continue;
            const int relax = ++top;
            Clause relaxedClause = soft.clause;
            // Setting the relaxation variable true lets the search falsify the original clause.
            relaxedClause.push_back(relax);
            addClause(sat, relaxedClause);
            relaxed.emplace_back(soft.weight, relax);
        }

        std::optional<WeightedTotalizer> totalizer;
        bool found = false;
        for (;;) {
            // Assumptions are given again before every SAT call, because CaDiCaL keeps them only
            // for one solve.
            for (int64_t lit : assumptions) sat.assume(static_cast<int>(lit));
            if (budget.num_conflicts) sat.limit("conflicts", *budget.num_conflicts);
            const int result = sat.solve();
            // Unsatisfiable after a model was found means the bound excluded every cheaper model,
            // so the best one is optimal.
            if (result == 20) {
                sat.disconnect_terminator();
                return found ? MAXSAT_ANSWER::OPTIMAL : MAXSAT_ANSWER::UNSATISFIABLE;
            }
            if (result != 10) {
                sat.disconnect_terminator();
                return found ? MAXSAT_ANSWER::SATISFIABLE : MAXSAT_ANSWER::UNKNOWN;
            }
            std::vector<int64_t> model;
            // Only the caller's variables go into the model; relaxation and totalizer variables
            // are left out.
            for (int var = 1; var <= static_cast<int>(maxVar_); ++var) model.push_back(sat.val(var) > 0 ? var : -var);
            // The cost is recomputed from the soft clauses themselves, so a relaxation variable
            // that is true without need does not count.
            const uint64_t cost = costOf(model);
            if (!found || cost < bestCost_) {
                best_ = std::move(model);
                bestCost_ = cost;
            }
            found = true;
            if (bestCost_ == 0) {
                sat.disconnect_terminator();
                return MAXSAT_ANSWER::OPTIMAL;
            }
            // Require a cost of at most bestCost_ - 1 from now on.
            if (!totalizer) {
                // Built once, on the first model, with the bound bestCost_ - 1; it gets fresh
                // variables from top and writes its clauses straight into the SAT instance.
                totalizer.emplace(
                    relaxed, bestCost_ - 1, [&top] { return ++top; },
                    [&sat](const std::vector<int>& clause) {
                        for (int lit : clause) sat.add(lit);
                        sat.add(0);
                    });
            }
            // Each output whose sum reaches the best cost is forbidden by a unit clause. For
            // example, after a model of cost 5 the outputs with sum 5 or more are blocked; after a
            // later model of cost 3, those with sum 3 or more are blocked as well.
            for (const auto& output : totalizer->outputs()) {
                if (output.sum >= bestCost_) {
                    sat.add(-output.literal);
                    sat.add(0);
                }
            }
        }
    }

    static void addClause(CaDiCaL::Solver& sat, const Clause& clause) {
        for (int64_t lit : clause) sat.add(static_cast<int>(lit));
        sat.add(0);
    }

    // The weight of the soft clauses that the model falsifies.
    uint64_t costOf(const std::vector<int64_t>& model) const {
        // For example, a soft clause {1, 2} of weight 3 under the model {-1, -2, 3} adds 3 to the
        // cost.
        std::unordered_set<int64_t> trueLits(model.begin(), model.end());
        uint64_t cost = 0;
        for (const SoftClause& soft : soft_) {
            const bool satisfied = std::any_of(soft.clause.begin(), soft.clause.end(),
                                               [&](int64_t lit) { return trueLits.count(lit) > 0; });
            if (!satisfied) cost += soft.weight;
        }
        return cost;
    }

    std::vector<Clause> hard_;
    std::vector<SoftClause> soft_;
    uint64_t maxVar_ = 0;
    uint64_t totalWeight_ = 0;
    // Empty until the first model is found; cost(), model() and val_lit() read this best model.
    std::optional<std::vector<int64_t>> best_;
    uint64_t bestCost_ = 0;
    Stopper stopper_;
    // The thread that last called solve(), compared in interrupt().
    std::atomic<std::thread::id> solvingThread_{};
    std::atomic<int64_t> interruptCalls_{0};
    std::atomic<bool> interruptedHere_{false};
};

}  // namespace

extern "C" Korvanel::InterfaceInfo get_interface_info() {
    return Korvanel::InterfaceInfo{2, "Korvanel::MaxSatSolver", FIXTURE_NAME};
}

extern "C" void* create() { return static_cast<Korvanel::MaxSatSolver*>(new LinearMaxSat()); }
