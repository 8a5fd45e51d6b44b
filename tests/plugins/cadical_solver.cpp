// A SatSolver plug-in on the CaDiCaL library. Every CaDiCaL precondition that
// would abort the process is checked first and reported as an exception, and
// no exception ever unwinds through CaDiCaL's own code.
#include <cadical.hpp>

#include <algorithm>
#include <atomic>
#include <climits>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "core/literal.hpp"
#include "korvanel/korvanel.hpp"
#include "checked_literal.hpp"
#include "thread_cpu_time.hpp"

namespace {

using namespace Korvanel;

// Converts a Korvanel literal to CaDiCaL's int form, throwing std::invalid_argument for 0 or any
// magnitude above INT_MAX, so each caller can validate a literal before touching the solver.
int toCadical(int64_t lit) { return CheckedLiteral(lit, "cadical"); }

// Options offered as attributes; those that this CaDiCaL build does not know
// are left out at run time.
const char* const kOptionNames[] = {"seed",    "verbose", "quiet",   "phase",   "forcephase", "restart",
                                    "reduce",  "elim",    "subsume", "probe",   "vivify",     "lucky",
                                    "walk",    "chrono",  "stabilize", "rephase", "inprocessing", "check"};

// Stops the search when interrupted, past the time budget, or after a
// callback failed.
class Stopper : public CaDiCaL::Terminator {
public:
    // CaDiCaL polls this during a search; returning true ends that search with an unknown result,
    // which solve() maps to std::nullopt.
    bool terminate() override {
        if (interrupted.load() || failed) return true;
        return deadline && ThreadCpuSeconds() >= *deadline;
    }

    // Atomic because interrupt() sets it from a thread other than the solving one.
    std::atomic<bool> interrupted{false};
    // Plain bool: it is set only by LearnerBridge callbacks, which run on the solving thread
    // inside solve(), and it is reset after that solve returns.
    bool failed = false;
    std::optional<double> deadline;  // in CPU seconds of the solving thread
};

// Passes learnt clauses on to a Korvanel learner; a failure of the learner is
// kept and rethrown once CaDiCaL has returned.
class LearnerBridge : public CaDiCaL::Learner {
public:
    LearnerBridge(std::shared_ptr<Korvanel::Learner> learner, Stopper& stopper)
        : learner_(std::move(learner)), stopper_(stopper) {}

    // CaDiCaL asks this before exporting a learnt clause of the given size. After a failure, every
    // later clause is declined so the learner is not called again in that solve.
    bool learning(int size) override {
        if (error) return false;
        try {
            return learner_->is_relevant(size);
        } catch (...) {
            fail();
            return false;
        }
    }

    // CaDiCaL sends a learnt clause one literal at a time, ending with 0; literals are buffered
    // until the 0 and then handed over as one clause. The buffer is cleared even when the learner
    // throws, so the next clause starts empty.
    void learn(int lit) override {
        if (error) return;
        if (lit != 0) {
            clause_.push_back(lit);
            return;
        }
        try {
            learner_->learnt(clause_);
        } catch (...) {
            fail();
        }
        clause_.clear();
    }

    // The first exception from the learner, held so that solve() can rethrow it once CaDiCaL has
    // returned, because no exception may unwind through CaDiCaL.
    std::exception_ptr error;

private:
    // Must be called from a catch block, since it stores the exception now being handled; setting
    // the stopper's flag also ends the running search early.
    void fail() {
        error = std::current_exception();
        stopper_.failed = true;
    }

    std::shared_ptr<Korvanel::Learner> learner_;
    Stopper& stopper_;
    std::vector<int32_t> clause_;
};

// Marks the solver as in use for one call. CaDiCaL aborts the process when it
// is entered twice at once (another thread during a solve, or a callback), so
// such a call is refused with an exception instead.
class ExclusiveUse {
public:
    // exchange() sets the flag and tests it in one atomic step, so of two concurrent calls exactly
    // one proceeds and the other throws.
    explicit ExclusiveUse(std::atomic<bool>& busy) : busy_(busy) {
        if (busy_.exchange(true)) throw std::runtime_error("cadical: the solver is busy with another call");
    }
    // Releases the flag on every exit path, including an exception thrown inside the guarded call.
    ~ExclusiveUse() { busy_.store(false); }
    ExclusiveUse(const ExclusiveUse&) = delete;
    ExclusiveUse& operator=(const ExclusiveUse&) = delete;

private:
    std::atomic<bool>& busy_;
};

// A plug-in keeps quiet unless asked otherwise.
void quieten(CaDiCaL::Solver& solver) { solver.set("quiet", 1); }

class CadicalSolver : public SatSolver {
public:
    // The terminator is connected once for the whole life of the solver; solve() only changes its
    // deadline and flags.
    CadicalSolver() {
        quieten(solver_);
        solver_.connect_terminator(&stopper_);
    }
    // Disconnects in the body, before any member is destroyed; stopper_ is declared after solver_
    // and so is destroyed first.
    ~CadicalSolver() override { solver_.disconnect_terminator(); }

    // Uses a separate throwaway solver, so probing never changes the options of solver_.
    ParameterSpace get_parameter_space() override {
        ParameterSpace space;
        CaDiCaL::Solver probe;
        quieten(probe);
        for (const char* name : kOptionNames) {
            if (!CaDiCaL::Solver::is_valid_option(name)) continue;
            const int def = probe.get(name);
            probe.set(name, INT_MIN);  // out-of-range values are clamped to the bounds
            const int min = probe.get(name);
            probe.set(name, INT_MAX);
            const int max = probe.get(name);
            probe.set(name, def);
            // A 0..1 range is offered as a boolean. For example, an option with default 1 whose
            // range is clamped to 0..1 becomes BooleanParameter(true); any other range becomes an
            // integer parameter.
            if (min == 0 && max == 1) {
                space.add_parameter(name, BooleanParameter(def != 0));
            } else {
                space.add_parameter(name, IntegerParameter(def, min, max));
            }
        }
        return space;
    }

    std::vector<std::pair<std::string, std::string>> list_attributes() const override {
        std::vector<std::pair<std::string, std::string>> attributes;
        for (const char* name : kOptionNames) {
            if (CaDiCaL::Solver::is_valid_option(name)) attributes.emplace_back(name, "CaDiCaL option");
        }
        return attributes;
    }

    void set(const std::string& name, const Value& value) override {
        const ExclusiveUse use(busy_);
        if (!CaDiCaL::Solver::is_valid_option(name.c_str())) Plugin::set(name, value);
        int number = 0;
        // A bool maps to 1 or 0; an int64 must fit in an int, so for example 3000000000 is
        // rejected. Any other value type is refused.
        if (const bool* flag = std::get_if<bool>(&value.variant())) {
            number = *flag ? 1 : 0;
        } else if (const int64_t* integer = std::get_if<int64_t>(&value.variant())) {
            if (*integer < INT_MIN || *integer > INT_MAX) {
                throw std::invalid_argument("cadical: value out of range for " + name);
            }
            number = static_cast<int>(*integer);
        } else {
            throw std::invalid_argument("cadical: option " + name + " takes an integer or a bool");
        }
        if (solver_.state() != CaDiCaL::CONFIGURING) {
            throw std::runtime_error("cadical: options can only be set before the first clause");
        }
        solver_.set(name.c_str(), number);
    }

    Value get(const std::string& name) override {
        const ExclusiveUse use(busy_);
        if (!CaDiCaL::Solver::is_valid_option(name.c_str())) return Plugin::get(name);
        // Every CaDiCaL option is read back as int64, boolean ones included.
        return Value(int64_t{solver_.get(name.c_str())});
    }

    uint64_t max_var() const override { return maxVar_; }

    // Only raising the count reaches CaDiCaL, and reserve() declares variables 1..var. A request
    // at or below max_var() is accepted even while a clause is open.
    void set_minimum_var(uint64_t var) override {
        const ExclusiveUse use(busy_);
        if (var > static_cast<uint64_t>(INT_MAX)) throw std::invalid_argument("cadical: too many variables");
        if (var <= maxVar_) return;
        requireReady();
        maxVar_ = var;
        solver_.reserve(static_cast<int>(var));
    }

    void add_clause(const Clause& clause) override {
        const ExclusiveUse use(busy_);
        requireReady();
        // Every literal is checked before any state changes, so an invalid literal throws without
        // leaving a half-added clause in CaDiCaL.
        for (int64_t lit : clause) toCadical(lit);
        for (int64_t lit : clause) noteVariable(lit);
        for (int64_t lit : clause) solver_.add(static_cast<int>(lit));
        solver_.add(0);
        ++numClauses_;
    }

    int32_t num_clauses() const override { return numClauses_; }

    void add_lit(int64_t lit) override {
        const ExclusiveUse use(busy_);
        // A 0 ends the clause being built; a 0 with no literals before it adds the empty clause.
        // The clause is counted either way.
        if (lit == 0) {
            if (!adding_) requireReady();
            solver_.add(0);
            adding_ = false;
            ++numClauses_;
            return;
        }
        // Literals are validated one by one here, so an invalid one throws and leaves the open
        // clause as it was.
        const int cadicalLit = toCadical(lit);
        noteVariable(lit);
        solver_.add(cadicalLit);
        adding_ = true;
    }

    // The copy gets the clauses through CaDiCaL's copy(), plus the variable and clause counts. Its
    // pending assumptions, learner and interrupt state start empty. The caller owns the returned
    // object.
    SatSolver* clone() override {
        const ExclusiveUse use(busy_);
        requireReady();
        auto copy = std::make_unique<CadicalSolver>();
        solver_.copy(copy->solver_);
        copy->maxVar_ = maxVar_;
        copy->numClauses_ = numClauses_;
        return copy.release();
    }

    std::optional<bool> solve(const std::vector<int64_t>& assumptions, const SolvingBudget& budget) override {
        const ExclusiveUse use(busy_);
        requireReady();
        if (budget.num_propagations) {
            throw std::invalid_argument("cadical: propagation limits are not supported");
        }
        // All new assumptions are checked first, so an invalid one throws before the pending list
        // is touched. Assumptions queued with assume() go to CaDiCaL before the ones passed here.
        for (int64_t lit : assumptions) toCadical(lit);
        pendingAssumptions_.insert(pendingAssumptions_.end(), assumptions.begin(), assumptions.end());
        for (int64_t lit : pendingAssumptions_) {
            noteVariable(lit);
            solver_.assume(static_cast<int>(lit));
        }
        // The moved-from vector is cleared so the next solve starts with no pending assumptions.
        // The copy is kept because core() must test exactly these literals.
        lastAssumptions_ = std::move(pendingAssumptions_);
        pendingAssumptions_.clear();
        // Only set when asked for; a solve without this field sets no conflict limit here.
        if (budget.num_conflicts) solver_.limit("conflicts", *budget.num_conflicts);
        if (budget.cpu_time_seconds) {
            stopper_.deadline = ThreadCpuSeconds() + *budget.cpu_time_seconds;
        }
        const int result = solver_.solve();
        // The interruption is cleared only now, so that one arriving before
        // the search began still stops it.
        stopper_.deadline.reset();
        stopper_.interrupted.store(false);
        stopper_.failed = false;
        // exchange() empties the stored error, so it is rethrown once. This runs after the stopper
        // reset, so the failure does not stop the next solve.
        if (bridge_ && bridge_->error) std::rethrow_exception(std::exchange(bridge_->error, nullptr));
        // CaDiCaL reports 10 for satisfiable and 20 for unsatisfiable. Any other result, such as
        // an interrupt or an exhausted budget, is undecided.
        if (result == 10) return true;
        if (result == 20) return false;
        return std::nullopt;
    }

    std::vector<int64_t> model() override {
        const ExclusiveUse use(busy_);
        if (solver_.state() != CaDiCaL::SATISFIED) throw NotSolvedException("cadical: no model");
        std::vector<int64_t> values;
        values.reserve(maxVar_);
        // One signed literal per variable, 1..max_var(). For example, with three variables where
        // only variable 2 is false, the result is {1, -2, 3}.
        for (int64_t var = 1; var <= static_cast<int64_t>(maxVar_); ++var) {
            values.push_back(solver_.val(static_cast<int>(var)) > 0 ? var : -var);
        }
        return values;
    }

    std::optional<bool> val_lit(int64_t lit) override {
        const ExclusiveUse use(busy_);
        const int cadicalLit = toCadical(lit);
        // Gives no answer without a model or for a variable above max_var(), so CaDiCaL is never
        // asked about a variable it has not seen.
        if (solver_.state() != CaDiCaL::SATISFIED || !known(lit)) return std::nullopt;
        return solver_.val(cadicalLit) > 0;
    }

    // The failed literals among the assumptions of the last solve, in the order they were given.
    std::vector<int64_t> core() override {
        const ExclusiveUse use(busy_);
        requireUnsatisfied();
        std::vector<int64_t> failedLits;
        for (int64_t lit : lastAssumptions_) {
            if (solver_.failed(static_cast<int>(lit))) failedLits.push_back(lit);
        }
        return failedLits;
    }

    bool failed(int64_t lit) override {
        const ExclusiveUse use(busy_);
        const int cadicalLit = toCadical(lit);
        requireUnsatisfied();
        return known(lit) && solver_.failed(cadicalLit);
    }

    // Takes no ExclusiveUse, so it can be called from another thread while solve() holds the
    // solver.
    void interrupt() override { stopper_.interrupted.store(true); }

    // The variable counts as known afterwards, so later queries on it reach CaDiCaL.
    void phase(int64_t lit) override {
        const ExclusiveUse use(busy_);
        const int cadicalLit = toCadical(lit);
        noteVariable(lit);
        solver_.phase(cadicalLit);
    }

    // A variable above max_var() is ignored, because no phase can have been set on it.
    void unphase(int64_t lit) override {
        const ExclusiveUse use(busy_);
        const int cadicalLit = toCadical(lit);
        if (known(lit)) solver_.unphase(cadicalLit);
    }

    std::optional<bool> is_fixed(int64_t lit) override {
        const ExclusiveUse use(busy_);
        const int cadicalLit = toCadical(lit);
        if (!known(lit)) return std::nullopt;
        // CaDiCaL returns 0 for a variable that is not fixed, positive for one fixed true and
        // negative for one fixed false.
        const int value = solver_.fixed(cadicalLit);
        if (value == 0) return std::nullopt;
        return value > 0;
    }

    bool is_frozen(int64_t lit) override {
        const ExclusiveUse use(busy_);
        return frozen(lit);
    }

    void freeze(int64_t lit) override {
        const ExclusiveUse use(busy_);
        const int cadicalLit = toCadical(lit);
        noteVariable(lit);
        solver_.freeze(cadicalLit);
    }

    // Melting a literal that is not frozen is refused with an exception instead of being passed to
    // CaDiCaL.
    void melt(int64_t lit) override {
        const ExclusiveUse use(busy_);
        if (!frozen(lit)) throw std::invalid_argument("cadical: variable is not frozen");
        solver_.melt(toCadical(lit));
    }

    void simplify(uint32_t num_rounds) override {
        const ExclusiveUse use(busy_);
        requireReady();
        // Clamps the round count to CaDiCaL's int parameter; for example, 4294967295 rounds
        // becomes INT_MAX.
        solver_.simplify(static_cast<int>(std::min<uint32_t>(num_rounds, INT_MAX)));
    }

    int32_t num_active_vars() override {
        const ExclusiveUse use(busy_);
        return solver_.active();
    }

    // Only checked and queued here. It reaches CaDiCaL at the next solve() and is then dropped
    // from the queue.
    void assume(int64_t lit) override {
        const ExclusiveUse use(busy_);
        toCadical(lit);
        pendingAssumptions_.push_back(lit);
    }

    void connect_learner(std::shared_ptr<Korvanel::Learner> learner) override {
        const ExclusiveUse use(busy_);
        if (!learner) throw std::invalid_argument("cadical: no learner given");
        requireReady();
        // The new bridge is connected before the old one is released, so CaDiCaL never holds a
        // pointer to a destroyed bridge.
        auto bridge = std::make_unique<LearnerBridge>(std::move(learner), stopper_);
        solver_.connect_learner(bridge.get());
        bridge_ = std::move(bridge);
    }

    void disconnect_learner() override {
        const ExclusiveUse use(busy_);
        requireReady();
        // Disconnected before the bridge is freed, for the same reason.
        solver_.disconnect_learner();
        bridge_.reset();
    }

private:
    bool frozen(int64_t lit) {
        const int cadicalLit = toCadical(lit);
        return known(lit) && solver_.frozen(cadicalLit);
    }

    // Raises max_var() to the literal's variable; the value never shrinks.
    void noteVariable(int64_t lit) { maxVar_ = std::max(maxVar_, Korvanel::detail::magnitude(lit)); }
    bool known(int64_t lit) const { return Korvanel::detail::magnitude(lit) <= maxVar_; }

    // Refuses an operation while a clause built with add_lit() is still open.
    void requireReady() const {
        if (adding_) throw std::runtime_error("cadical: a clause added literal by literal is not finished");
    }

    void requireUnsatisfied() const {
        if (solver_.state() != CaDiCaL::UNSATISFIED) throw NotSolvedException("cadical: not unsatisfiable");
    }

    CaDiCaL::Solver solver_;
    Stopper stopper_;
    // Owned here because CaDiCaL keeps only a raw pointer to it.
    std::unique_ptr<LearnerBridge> bridge_;
    std::vector<int64_t> pendingAssumptions_;
    std::vector<int64_t> lastAssumptions_;  // those of the last solve, for core()
    // The highest variable seen in clauses, assumptions, phases, freezes or set_minimum_var(); the
    // other methods treat variables above it as unknown.
    uint64_t maxVar_ = 0;
    int32_t numClauses_ = 0;
    // True between the first literal of an add_lit() clause and its closing 0.
    bool adding_ = false;
    // Set by ExclusiveUse while a call that enters CaDiCaL is running.
    std::atomic<bool> busy_{false};
};

}  // namespace

extern "C" Korvanel::InterfaceInfo get_interface_info() {
    return Korvanel::InterfaceInfo{2, "Korvanel::SatSolver", "cadical"};
}

// Returns the object as a SatSolver pointer, so the loader's void* converts back to that interface
// type.
extern "C" void* create() { return static_cast<Korvanel::SatSolver*>(new CadicalSolver()); }
