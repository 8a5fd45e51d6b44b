// A compact CDCL solver plug-in ("tiny_cdcl") that drives an external
// propagator, observed variables and a learner, so that these hooks can be
// tested end to end. Two watched literals, first-UIP learning, activity-based
// branching with restarts; no clause deletion or preprocessing.
#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "korvanel/korvanel.hpp"
#include "checked_literal.hpp"
#include "thread_cpu_time.hpp"

namespace {

using namespace Korvanel;

using Lit = int32_t;

// Converts a 64-bit literal to this solver's 32-bit literal through CheckedLiteral, passing the
// plug-in name.
int32_t checkedLit(int64_t lit) { return CheckedLiteral(lit, "tiny_cdcl"); }

int32_t varOf(Lit lit) { return lit < 0 ? -lit : lit; }
// Each variable has two watch lists, 2v for the literal v and 2v+1 for -v; for example -3 maps to
// 7.
size_t watchIndex(Lit lit) { return 2 * static_cast<size_t>(varOf(lit)) + (lit < 0 ? 1 : 0); }

class TinyCdcl : public SatSolver {
public:
    // ---- Clauses --------------------------------------------------------

    uint64_t max_var() const override { return static_cast<uint64_t>(numVars_); }

    // Variables are stored as int32_t, so anything above INT32_MAX cannot be represented.
    void set_minimum_var(uint64_t var) override {
        if (var > static_cast<uint64_t>(INT32_MAX)) throw std::invalid_argument("tiny_cdcl: too many variables");
        ensureVar(static_cast<int32_t>(var));
    }

    // Clauses are always added at the root: the current assignment is undone first. numClauses_
    // counts every call, including tautologies that addClause drops.
    void add_clause(const Clause& clause) override {
        if (solving_) throw std::runtime_error("tiny_cdcl: clauses cannot be added while solving");
        std::vector<Lit> lits;
        lits.reserve(clause.size());
        for (int64_t lit : clause) lits.push_back(checkedLit(lit));
        backtrack(0);
        addClause(std::move(lits));
        ++numClauses_;
    }

    int32_t num_clauses() const override { return numClauses_; }

    // Zero ends the clause that has been built up literal by literal and adds it through
    // add_clause.
    void add_lit(int64_t lit) override {
        if (lit != 0) {
            pendingClause_.push_back(checkedLit(lit));
            return;
        }
        Clause clause(pendingClause_.begin(), pendingClause_.end());
        pendingClause_.clear();
        add_clause(clause);
    }

    // ---- Solving ----------------------------------------------------------

    std::optional<bool> solve(const std::vector<int64_t>& assumptions, const SolvingBudget& budget) override {
        // Reentrant solves are refused, and so is a solve while an add_lit clause is unfinished.
        if (solving_) throw std::runtime_error("tiny_cdcl: solve is already running");
        if (!pendingClause_.empty()) throw std::runtime_error("tiny_cdcl: a clause added literal by literal is not finished");
        // Literals queued by assume() come first, then this call's assumptions; the queue is
        // emptied, so assumptions hold for one call only.
        for (int64_t lit : assumptions) pendingAssumptions_.push_back(checkedLit(lit));
        assumptions_ = std::move(pendingAssumptions_);
        pendingAssumptions_.clear();
        for (Lit lit : assumptions_) ensureVar(varOf(lit));
        model_.clear();
        core_.clear();
        result_.reset();
        // Budget counters and the CPU start time are kept per call; totalConflicts_ is not reset
        // here.
        budget_ = budget;
        callConflicts_ = 0;
        callPropagations_ = 0;
        startSeconds_ = ThreadCpuSeconds();

        // solving_ is set for the whole search, and finishSolve runs on both the normal and the
        // exception path, so solving_ is never left set.
        solving_ = true;
        try {
            backtrack(0);
            result_ = search();
        } catch (...) {
            finishSolve();
            throw;
        }
        finishSolve();
        return result_;
    }

    std::vector<int64_t> model() override {
        // Only a satisfiable last result has a model.
        if (result_ != true) throw NotSolvedException("tiny_cdcl: no model");
        return model_;
    }

    std::optional<bool> val_lit(int64_t lit) override {
        const Lit l = checkedLit(lit);
        // The answer is unknown if the last solve was not satisfiable, or if the variable was
        // created after that solve; model_[v-1] holds variable v.
        if (result_ != true || varOf(l) > static_cast<int32_t>(model_.size())) return std::nullopt;
        const bool positive = model_[static_cast<size_t>(varOf(l)) - 1] > 0;
        return l > 0 ? positive : !positive;
    }

    std::vector<int64_t> core() override {
        if (result_ != false) throw NotSolvedException("tiny_cdcl: not unsatisfiable");
        return std::vector<int64_t>(core_.begin(), core_.end());
    }

    bool failed(int64_t lit) override {
        const Lit l = checkedLit(lit);
        if (result_ != false) throw NotSolvedException("tiny_cdcl: not unsatisfiable");
        return std::find(core_.begin(), core_.end(), l) != core_.end();
    }

    // Atomic so that it can be called from another thread; the flag is cleared only in
    // finishSolve, so an interrupt sent before solve stops that solve.
    void interrupt() override { interrupted_.store(true); }

    void phase(int64_t lit) override {
        const Lit l = checkedLit(lit);
        ensureVar(varOf(l));
        // forcedPhase_ is 1 or -1 and overrides the saved phase in pickBranch; 0 means no forced
        // phase.
        forcedPhase_[varOf(l)] = l > 0 ? 1 : -1;
    }

    void unphase(int64_t lit) override {
        const Lit l = checkedLit(lit);
        if (varOf(l) <= numVars_) forcedPhase_[varOf(l)] = 0;
    }

    std::optional<bool> get_phase(int64_t lit) override {
        const Lit l = checkedLit(lit);
        if (varOf(l) > numVars_ || forcedPhase_[varOf(l)] == 0) return std::nullopt;
        return forcedPhase_[varOf(l)] > 0;
    }

    std::optional<bool> is_fixed(int64_t lit) override {
        const Lit l = checkedLit(lit);
        // Only root-level assignments count as fixed; a variable that is unassigned or was set
        // above level 0 gives an unknown answer.
        if (varOf(l) > numVars_ || value(l) == 0 || level_[varOf(l)] != 0) return std::nullopt;
        return value(l) > 0;
    }

    // Counts across all solve calls, unlike the per-call budget counter.
    int64_t num_conflicts() override { return totalConflicts_; }

    void assume(int64_t lit) override { pendingAssumptions_.push_back(checkedLit(lit)); }

    // ---- Propagator, observed variables, learner ------------------------

    void connect_external_propagator(std::shared_ptr<Propagator> propagator) override {
        if (!propagator) throw std::invalid_argument("tiny_cdcl: no propagator given");
        if (solving_) throw std::runtime_error("tiny_cdcl: cannot connect a propagator while solving");
        // The propagator is attached at the root with no pending notifications.
        backtrack(0);
        propagator_ = std::move(propagator);
        notifyPending_.clear();
    }

    void disconnect_external_propagator() override {
        if (solving_) throw std::runtime_error("tiny_cdcl: cannot disconnect a propagator while solving");
        propagator_.reset();
        notifyPending_.clear();
    }

    void add_observed_var(int32_t var) override {
        if (var <= 0) throw std::invalid_argument("tiny_cdcl: invalid variable " + std::to_string(var));
        ensureVar(var);
        if (observed_[var]) return;
        observed_[var] = true;
        // A variable that already has a value is queued, so the propagator learns it at the next
        // flush.
        if (value(var) != 0) notifyPending_.push_back(value(var) > 0 ? var : -var);
    }

    void remove_observed_var(int32_t var) override {
        if (var > 0 && var <= numVars_) observed_[var] = false;
    }

    void reset_observed_vars() override {
        std::fill(observed_.begin(), observed_.end(), false);
        notifyPending_.clear();
    }

    bool is_decision(int32_t lit) override {
        const int32_t var = varOf(lit);
        // True only for a literal that is currently true above the root and has no reason clause;
        // assumptions placed as decisions count too.
        if (lit == 0 || var > numVars_ || value(lit) <= 0) return false;
        return level_[var] > 0 && reason_[var] < 0;
    }

    void force_backtrack(int32_t new_level) override {
        if (new_level < 0) throw std::invalid_argument("tiny_cdcl: negative level");
        // During a solve the lowest requested level is recorded and then applied at the search's
        // checkpoints; outside a solve the backtrack is done at once.
        if (solving_) {
            requestedLevel_ = requestedLevel_ ? std::min(*requestedLevel_, new_level) : new_level;
        } else {
            backtrack(new_level);
        }
    }

    void connect_learner(std::shared_ptr<Learner> learner) override {
        if (!learner) throw std::invalid_argument("tiny_cdcl: no learner given");
        learner_ = std::move(learner);
    }

    void disconnect_learner() override { learner_.reset(); }

private:
    // ---- Assignment -------------------------------------------------------

    int value(Lit lit) const {
        // Gives 1 for true, -1 for false and 0 for unassigned, from the literal's point of view;
        // the variable must already exist, because there is no bounds check.
        const int v = assignment_[varOf(lit)];
        return lit > 0 ? v : -v;
    }

    // One trail limit per open level, so level 0 is the root.
    int decisionLevel() const { return static_cast<int>(trailLimits_.size()); }

    // Grows every per-variable array to var+1 (index 0 is unused) and the watch lists to
    // 2*(var+1); arrays never shrink. Saved phases start at -1, so the first branch on a variable
    // is negative.
    void ensureVar(int32_t var) {
        if (var <= numVars_) return;
        numVars_ = var;
        const size_t size = static_cast<size_t>(var) + 1;
        assignment_.resize(size, 0);
        level_.resize(size, 0);
        reason_.resize(size, -1);
        savedPhase_.resize(size, -1);
        forcedPhase_.resize(size, 0);
        activity_.resize(size, 0.0);
        seen_.resize(size, 0);
        observed_.resize(size, false);
        watches_.resize(2 * size);
    }

    // reason is the index of the implying clause, or -1 for decisions and root units; assignments
    // to observed variables are queued for the propagator.
    void assign(Lit lit, int reason) {
        const int32_t var = varOf(lit);
        assignment_[var] = lit > 0 ? 1 : -1;
        level_[var] = decisionLevel();
        reason_[var] = reason;
        trail_.push_back(lit);
        if (observed_[var] && propagator_) notifyPending_.push_back(lit);
    }

    // The queue is cleared before the callback, and each flush delivers one batch.
    void flushNotifications() {
        if (!propagator_ || notifyPending_.empty()) return;
        std::vector<int64_t> lits(notifyPending_.begin(), notifyPending_.end());
        notifyPending_.clear();
        propagator_->on_assignment(lits);
    }

    // Flushing first makes the pending literals arrive at the level where they were assigned,
    // before the propagator opens a new level.
    void newDecisionLevel() {
        flushNotifications();
        trailLimits_.push_back(trail_.size());
        if (propagator_) propagator_->on_new_decision_level();
    }

    // Pending notifications are delivered before the literals are undone. trailLimits_[level] is
    // where level+1 starts, so everything from there on is dropped, and each undone variable keeps
    // its value as its saved phase.
    void backtrack(int level) {
        if (level >= decisionLevel()) return;
        flushNotifications();
        const size_t keep = trailLimits_[static_cast<size_t>(level)];
        for (size_t i = trail_.size(); i > keep; --i) {
            const int32_t var = varOf(trail_[i - 1]);
            savedPhase_[var] = assignment_[var];
            assignment_[var] = 0;
            reason_[var] = -1;
        }
        trail_.resize(keep);
        trailLimits_.resize(static_cast<size_t>(level));
        // Trail entries that are no longer there cannot count as propagated.
        propagated_ = std::min(propagated_, trail_.size());
        if (propagator_) propagator_->on_backtrack(static_cast<uint64_t>(level));
    }

    // ---- Clause database --------------------------------------------------

    int attach(std::vector<Lit> lits) {
        const int id = static_cast<int>(clauses_.size());
        watches_[watchIndex(lits[0])].push_back(id);
        watches_[watchIndex(lits[1])].push_back(id);
        clauses_.push_back(std::move(lits));
        return id;
    }

    // Adds a clause at any moment of the search and restores the invariants:
    // a clause that is unit under the assignment propagates, one that is
    // falsified sends the search back to the root. Returns whether the
    // assignment changed (or the formula became unsatisfiable).
    bool addClause(std::vector<Lit> lits) {
        // Duplicates are removed; a clause with both v and -v is always true and is dropped.
        for (Lit lit : lits) ensureVar(varOf(lit));
        std::sort(lits.begin(), lits.end());
        lits.erase(std::unique(lits.begin(), lits.end()), lits.end());
        for (Lit lit : lits) {
            if (std::binary_search(lits.begin(), lits.end(), -lit)) return false;  // tautology
        }
        // Non-false literals first, then false ones from the highest level.
        std::sort(lits.begin(), lits.end(), [&](Lit a, Lit b) {
            const bool aFalse = value(a) < 0;
            const bool bFalse = value(b) < 0;
            if (aFalse != bFalse) return !aFalse;
            return aFalse && level_[varOf(a)] > level_[varOf(b)];
        });
        const size_t nonFalse = static_cast<size_t>(
            std::count_if(lits.begin(), lits.end(), [&](Lit lit) { return value(lit) >= 0; }));

        if (lits.empty()) {
            unsatisfiable_ = true;
            return true;
        }
        // A falsified or single-literal clause is handled at the root: the search backtracks, then
        // the clause is added again, where it either fixes its literal with no stored clause or
        // marks the formula unsatisfiable.
        if (nonFalse == 0 || lits.size() == 1) {
            if (decisionLevel() > 0) {
                backtrack(0);
                addClause(std::move(lits));
                return true;
            }
            if (nonFalse == 0) {
                unsatisfiable_ = true;
            } else if (value(lits[0]) == 0) {
                assign(lits[0], -1);
            }
            return true;
        }
        // Exactly one non-false literal that is unassigned means the clause is asserting, so it
        // propagates with the new clause as its reason; this is how learnt clauses get asserted
        // after the backjump.
        const bool unit = nonFalse == 1 && value(lits[0]) == 0;
        const int id = attach(std::move(lits));
        if (unit) assign(clauses_[static_cast<size_t>(id)][0], id);
        return unit;
    }

    // Unit propagation; returns a falsified clause or -1.
    int propagate() {
        // Each trail literal is handled once, through the watch list of its negation;
        // callPropagations_ counts these steps.
        while (propagated_ < trail_.size()) {
            const Lit falseLit = -trail_[propagated_++];
            ++callPropagations_;
            std::vector<int>& watchers = watches_[watchIndex(falseLit)];
            size_t keep = 0;
            for (size_t i = 0; i < watchers.size(); ++i) {
                const int id = watchers[i];
                std::vector<Lit>& lits = clauses_[static_cast<size_t>(id)];
                // Puts the false watch at lits[1], so that lits[0] is the other watch.
                if (lits[0] == falseLit) std::swap(lits[0], lits[1]);
                if (value(lits[0]) > 0) {
                    watchers[keep++] = id;
                    continue;
                }
                bool moved = false;
                // If a non-false replacement is found, it is watched instead and the clause leaves
                // this list, because it is not copied to `keep`.
                for (size_t k = 2; k < lits.size(); ++k) {
                    if (value(lits[k]) >= 0) {
                        std::swap(lits[1], lits[k]);
                        watches_[watchIndex(lits[1])].push_back(id);
                        moved = true;
                        break;
                    }
                }
                if (moved) continue;
                watchers[keep++] = id;
                // Both watches are false: the clause is a conflict. The rest of the list is kept,
                // and the queue is marked as done, so the backtrack in search can reset it.
                if (value(lits[0]) < 0) {
                    for (++i; i < watchers.size(); ++i) watchers[keep++] = watchers[i];
                    watchers.resize(keep);
                    propagated_ = trail_.size();
                    return id;
                }
                assign(lits[0], id);
            }
            watchers.resize(keep);
        }
        return -1;
    }

    // First-UIP learning; returns the learnt clause with the asserting
    // literal first and a literal of the backjump level second.
    std::vector<Lit> analyze(int conflict) {
        // learnt[0] is reserved for the asserting literal. `pending` counts current-level
        // variables that have been seen but not yet resolved, and the trail is walked backwards to
        // resolve them one by one until only the first UIP is left.
        std::vector<Lit> learnt{0};
        int pending = 0;
        Lit resolved = 0;
        size_t index = trail_.size();
        int id = conflict;
        do {
            for (Lit lit : clauses_[static_cast<size_t>(id)]) {
                const int32_t var = varOf(lit);
                // Skips the resolved literal itself, variables already seen, and root-level
                // literals, which are always false and are left out of the clause.
                if (lit == resolved || seen_[var] || level_[var] == 0) continue;
                seen_[var] = 1;
                bump(var);
                if (level_[var] == decisionLevel()) {
                    ++pending;
                } else {
                    learnt.push_back(lit);
                }
            }
            while (!seen_[varOf(trail_[index - 1])]) --index;
            resolved = trail_[--index];
            seen_[varOf(resolved)] = 0;
            id = reason_[varOf(resolved)];
            --pending;
        } while (pending > 0);
        // Current-level marks were cleared as they were resolved; this clears the rest, so seen_
        // is all zero between calls.
        learnt[0] = -resolved;
        for (size_t i = 1; i < learnt.size(); ++i) seen_[varOf(learnt[i])] = 0;
        // Moving the highest-level literal to index 1 makes level_[learnt[1]] the backjump level
        // and keeps the watch invariant after the backtrack.
        size_t highest = 1;
        for (size_t i = 2; i < learnt.size(); ++i) {
            if (level_[varOf(learnt[i])] > level_[varOf(learnt[highest])]) highest = i;
        }
        if (learnt.size() > 1) std::swap(learnt[1], learnt[highest]);
        // Growing the increment gives later bumps more weight than earlier ones.
        activityIncrement_ /= 0.95;
        return learnt;
    }

    void bump(int32_t var) {
        activity_[var] += activityIncrement_;
        // Scales every activity and the increment by the same factor, which keeps their order and
        // avoids overflowing a double.
        if (activity_[var] > 1e100) {
            for (double& a : activity_) a *= 1e-100;
            activityIncrement_ *= 1e-100;
        }
    }

    // The assumptions that imply the negation of the failed assumption `lit`.
    void analyzeFinal(Lit lit) {
        core_ = {lit};
        // A failed assumption that is false at the root has only itself as its core.
        if (decisionLevel() == 0 || level_[varOf(lit)] == 0) return;
        seen_[varOf(lit)] = 1;
        // Walks the assumption levels backwards, following reason clauses from the failed literal;
        // each decision reached (reason -1) is added to the core as its true literal.
        for (size_t i = trail_.size(); i > trailLimits_[0]; --i) {
            const int32_t var = varOf(trail_[i - 1]);
            if (!seen_[var]) continue;
            if (reason_[var] < 0) {
                core_.push_back(trail_[i - 1]);  // below the assumption levels every decision is an assumption
            } else {
                for (Lit other : clauses_[static_cast<size_t>(reason_[var])]) {
                    if (varOf(other) != var && level_[varOf(other)] > 0) seen_[varOf(other)] = 1;
                }
            }
            seen_[var] = 0;
        }
        seen_[varOf(lit)] = 0;
    }

    void reportLearnt(const std::vector<Lit>& learnt) {
        // The learner is asked about the size first and gets the clause only if it accepts it.
        if (learner_ && learner_->is_relevant(static_cast<int32_t>(learnt.size()))) learner_->learnt(learnt);
    }

    // ---- Search -----------------------------------------------------------

    bool outOfBudget() const {
        if (interrupted_.load()) return true;
        if (budget_.num_conflicts && callConflicts_ >= *budget_.num_conflicts) return true;
        if (budget_.num_propagations && callPropagations_ >= *budget_.num_propagations) return true;
        if (budget_.cpu_time_seconds) {
            if (ThreadCpuSeconds() - startSeconds_ >= *budget_.cpu_time_seconds) return true;
        }
        return false;
    }

    // Asks the propagator for its literals and clauses; true when the
    // assignment changed and propagation must run again.
    bool consultPropagator() {
        bool changed = false;
        // Every literal that is not already true needs a reason clause that contains it; the
        // clause is added, so addClause propagates it or backtracks. The first change returns, so
        // propagation runs before anything else happens.
        for (int64_t lit : propagator_->propagate()) {
            const Lit l = checkedLit(lit);
            ensureVar(varOf(l));
            if (value(l) > 0) continue;
            Clause reason = propagator_->get_reason_clause(lit);
            std::vector<Lit> lits;
            for (int64_t r : reason) lits.push_back(checkedLit(r));
            if (std::find(lits.begin(), lits.end(), l) == lits.end()) {
                throw std::runtime_error("tiny_cdcl: the reason clause of " + std::to_string(lit) +
                                         " does not contain it");
            }
            changed |= addClause(std::move(lits));
            if (changed) return true;
        }
        // All queued external clauses are drained, even when none of them changes the assignment.
        while (propagator_->has_external_clause()) {
            std::vector<Lit> lits;
            for (int64_t lit : propagator_->get_external_clause()) lits.push_back(checkedLit(lit));
            changed |= addClause(std::move(lits));
        }
        return changed;
    }

    // Uses up the request; returns true only if it actually lowered the level.
    bool applyRequestedBacktrack() {
        if (!requestedLevel_) return false;
        const int level = *requestedLevel_;
        requestedLevel_.reset();
        if (level >= decisionLevel()) return false;
        backtrack(level);
        return true;
    }

    Lit pickBranch() {
        int32_t best = 0;
        // Picks the unassigned variable with the highest activity, the lowest index on ties; it
        // uses the forced phase if there is one, otherwise the saved one.
        for (int32_t var = 1; var <= numVars_; ++var) {
            if (assignment_[var] == 0 && (best == 0 || activity_[var] > activity_[best])) best = var;
        }
        if (best == 0) return 0;
        const int phase = forcedPhase_[best] != 0 ? forcedPhase_[best] : savedPhase_[best];
        return phase > 0 ? best : -best;
    }

    std::optional<bool> search() {
        // A restart happens after 100 conflicts, and the limit then grows by half each time: 100,
        // 150, 225...
        int64_t restartLimit = 100;
        int64_t conflictsSinceRestart = 0;
        for (;;) {
            if (unsatisfiable_) return false;
            const int conflict = propagate();
            if (conflict >= 0) {
                ++totalConflicts_;
                ++callConflicts_;
                ++conflictsSinceRestart;
                // A conflict at the root cannot be undone, so it is final, and the flag also makes
                // later solves return false.
                if (decisionLevel() == 0) {
                    unsatisfiable_ = true;
                    return false;
                }
                std::vector<Lit> learnt = analyze(conflict);
                reportLearnt(learnt);
                // The backjump goes to the level of learnt[1], where the learnt clause becomes
                // unit and addClause asserts it; a one-literal clause goes to the root.
                backtrack(learnt.size() > 1 ? level_[varOf(learnt[1])] : 0);
                addClause(std::move(learnt));
                if (outOfBudget()) return std::nullopt;
                continue;
            }
            if (outOfBudget()) return std::nullopt;
            if (conflictsSinceRestart >= restartLimit) {
                conflictsSinceRestart = 0;
                restartLimit += restartLimit / 2;
                backtrack(0);
                continue;
            }
            // The propagator sees all assignments before it is asked; any change or requested
            // backtrack sends the loop back to unit propagation.
            flushNotifications();
            if (propagator_ && (consultPropagator() || applyRequestedBacktrack())) continue;

            Lit decision = 0;
            // Assumption i is placed at decision level i+1; one that is already true gets an empty
            // level, and one that is already false ends the call with a core.
            while (decisionLevel() < static_cast<int>(assumptions_.size())) {
                const Lit assumption = assumptions_[static_cast<size_t>(decisionLevel())];
                if (value(assumption) > 0) {
                    newDecisionLevel();
                } else if (value(assumption) < 0) {
                    analyzeFinal(assumption);
                    return false;
                } else {
                    decision = assumption;
                    break;
                }
            }
            // The propagator can suggest a decision only after all assumptions are placed; a
            // suggestion that is already assigned is ignored.
            if (decision == 0 && propagator_) {
                const int64_t suggested = propagator_->decide();
                if (suggested != 0) {
                    const Lit l = checkedLit(suggested);
                    ensureVar(varOf(l));
                    if (value(l) == 0) decision = l;
                }
                if (applyRequestedBacktrack()) continue;
            }
            if (decision == 0) decision = pickBranch();
            // Every variable is assigned; with a propagator the model stands only if it accepts it
            // without adding anything.
            if (decision == 0) {
                if (propagator_ && !acceptModel()) {
                    // Searching goes on if the rejection made the formula unsatisfiable, lowered
                    // the level or added a clause; otherwise the answer is unknown.
                    if (unsatisfiable_ || applyRequestedBacktrack() || lastCheckAddedClause_) continue;
                    return std::nullopt;  // rejected without a clause to go on with
                }
                model_ = fullAssignment();
                return true;
            }
            newDecisionLevel();
            assign(decision, -1);
        }
    }

    // Every variable as its true literal; the assignment must be complete.
    std::vector<int64_t> fullAssignment() const {
        std::vector<int64_t> lits;
        lits.reserve(static_cast<size_t>(numVars_));
        // Entry v-1 holds variable v, which is the layout val_lit reads.
        for (int32_t var = 1; var <= numVars_; ++var) lits.push_back(assignment_[var] > 0 ? var : -var);
        return lits;
    }

    // Offers the complete assignment to the propagator.
    bool acceptModel() {
        lastCheckAddedClause_ = false;
        const bool accepted = propagator_->check_found_model(fullAssignment());
        const size_t before = clauses_.size();
        const bool changed = consultPropagator();
        // A new clause that did not change the assignment also counts as added, and search relies
        // on this flag when the model is rejected.
        lastCheckAddedClause_ = changed || clauses_.size() != before;
        return accepted && !lastCheckAddedClause_;
    }

    void finishSolve() {
        solving_ = false;
        // Pending backtrack requests are dropped, and the core is kept only for an unsatisfiable
        // answer.
        interrupted_.store(false);  // cleared only now: an early interrupt still stops the search
        requestedLevel_.reset();
        if (result_ != false) core_.clear();
        // After a satisfiable answer the trail stays, so is_decision and is_fixed can inspect it.
        // Otherwise it goes back to the root, and errors from the propagator's callbacks there are
        // swallowed so that the result or the original exception stands.
        if (!result_.has_value() || *result_ == false) {
            try {
                backtrack(0);
            } catch (...) {
            }
        }
    }

    int32_t numVars_ = 0;
    int32_t numClauses_ = 0;
    // Per-variable arrays indexed by variable number, with slot 0 unused; reason_ holds a clause
    // index or -1.
    std::vector<int> assignment_{0};
    std::vector<int> level_{0};
    std::vector<int> reason_{-1};
    std::vector<int> savedPhase_{-1};
    std::vector<int> forcedPhase_{0};
    std::vector<double> activity_{0.0};
    // Scratch marks for analyze and analyzeFinal; they must be all zero between calls.
    std::vector<char> seen_{0};
    std::vector<bool> observed_{false};
    std::vector<std::vector<int>> watches_{2};
    std::vector<std::vector<Lit>> clauses_;
    std::vector<Lit> trail_;
    // The trail size at the start of each decision level above the root.
    std::vector<size_t> trailLimits_;
    // Index of the next trail literal that unit propagation has not yet handled.
    size_t propagated_ = 0;
    double activityIncrement_ = 1.0;
    // Once set it stays set, so every later solve returns false with an empty core.
    bool unsatisfiable_ = false;

    std::vector<Lit> pendingClause_;
    std::vector<Lit> pendingAssumptions_;
    std::vector<Lit> assumptions_;
    std::vector<int64_t> model_;
    std::vector<Lit> core_;
    std::optional<bool> result_;

    SolvingBudget budget_;
    int64_t callConflicts_ = 0;
    int64_t callPropagations_ = 0;
    int64_t totalConflicts_ = 0;
    double startSeconds_ = 0;
    // Atomic because interrupt() may be called from another thread while solve runs.
    std::atomic<bool> interrupted_{false};
    bool solving_ = false;

    std::shared_ptr<Propagator> propagator_;
    std::shared_ptr<Learner> learner_;
    std::vector<Lit> notifyPending_;
    // The lowest level requested through force_backtrack during the current solve.
    std::optional<int> requestedLevel_;
    bool lastCheckAddedClause_ = false;
};

}  // namespace

// Exported with C linkage so it can be looked up by name; reports the interface it implements and
// the plug-in name "tiny_cdcl".
extern "C" Korvanel::InterfaceInfo get_interface_info() {
    return Korvanel::InterfaceInfo{2, "Korvanel::SatSolver", "tiny_cdcl"};
}

// Casting to SatSolver* first means the void* carries the base-class address, which is what a
// caller converting it back to SatSolver* needs; the caller owns the new object.
extern "C" void* create() { return static_cast<Korvanel::SatSolver*>(new TinyCdcl()); }
