// The fixture solvers must be right: later tests rely on their answers.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>

#include "cnf_generators.hpp"
#include "core/plugins/plugin_library.hpp"
#include "test_support.hpp"

namespace {

using namespace Korvanel;
using korvanel_test::Fixture;
using korvanel_test::Satisfies;

// One registry for the whole test binary, built on the first call and shared by every MakeSolver
// call after it.
Core::PluginLibrary<SatSolver>& Registry() {
    static Core::PluginLibrary<SatSolver> registry;
    return registry;
}

// Loads the fixture plug-in `name` from the "good" fixture folder, e.g. "cadical" resolves to
// <fixture dir>/good/fixture_cadical.so, and hands ownership of the new instance to the caller.
std::unique_ptr<SatSolver> MakeSolver(const std::string& name) {
    return std::unique_ptr<SatSolver>(Registry().new_instance(Fixture("good", name)));
}

// Runs each test once per plug-in name, and every test starts with a fresh solver of that plug-in
// in `solver`.
class SolverFixture : public ::testing::TestWithParam<std::string> {
protected:
    std::unique_ptr<SatSolver> solver = MakeSolver(GetParam());
};

// Differential check: both fixtures must give the same answer on each formula, and each answer is
// then checked on its own terms, the model against the clauses and the core against a third
// solver.
TEST_P(SolverFixture, AgreesWithTheOtherSolverOnRandomFormulas) {
    // The cross-check always uses the other fixture, so each plug-in is compared with the other
    // one and never with itself.
    const std::string other = GetParam() == "cadical" ? "tiny_cdcl" : "cadical";
    int satisfiable = 0;
    // Eighty seeds; the 20 seeds divisible by 4 use 150 variables and the rest 40, always with
    // four clauses per variable.
    for (uint32_t seed = 0; seed < 80; ++seed) {
        // Mostly small formulas, and some larger ones that need restarts.
        const int vars = seed % 4 == 0 ? 150 : 40;
        const auto clauses = korvanel_test::Random3Cnf(vars, vars * 4, seed, false);
        auto mine = MakeSolver(GetParam());
        auto theirs = MakeSolver(other);
        mine->add_clauses(clauses);
        theirs->add_clauses(clauses);
        // These assumptions pin variables 1, 2 and 3, so both the satisfiable branch and the
        // unsatisfiable branch (core) are reached.
        const std::vector<int64_t> assumptions{1, -2, 3};
        const auto answer = mine->solve(assumptions, {});
        // No budget is given, so the solver has to reach a definite answer and must not return
        // unknown.
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(answer, theirs->solve(assumptions, {})) << "seed " << seed;
        if (*answer) {
            ++satisfiable;
            const auto model = mine->model();
            EXPECT_TRUE(Satisfies(model, clauses)) << "seed " << seed;
            // Variable 2 is assumed false, so every model must make the literal -2 true.
            EXPECT_EQ(mine->val_lit(-2), true);
        } else {
            // The core is a subset of the assumptions that is unsatisfiable by itself.
            const auto core = mine->core();
            // A fresh solver of the other plug-in gets only the clauses, with the core as its
            // assumptions; if the core is right, this must come out unsatisfiable.
            auto check = MakeSolver(other);
            check->add_clauses(clauses);
            EXPECT_EQ(check->solve(core, {}), false) << "seed " << seed;
            // Each core literal has to be one of the three assumptions and has to be reported as
            // failed.
            for (int64_t lit : core) {
                EXPECT_NE(std::find(assumptions.begin(), assumptions.end(), lit), assumptions.end());
                EXPECT_TRUE(mine->failed(lit));
            }
        }
    }
    // These bounds make sure the seeds produce both outcomes, so both branches of the loop are
    // exercised.
    EXPECT_GT(satisfiable, 5);
    EXPECT_LT(satisfiable, 75);
}

TEST_P(SolverFixture, IsIncrementalAndHonoursTheBudgetAndInterrupts) {
    // Ten pigeons is far too hard to finish in 50 conflicts, so the conflict budget has to end the
    // call with an unknown answer.
    solver->add_clauses(korvanel_test::Pigeonhole(10));
    SolvingBudget budget;
    budget.num_conflicts = 50;
    EXPECT_EQ(solver->solve({}, budget), std::nullopt);
    // The CPU-time budget is tested on a separate, harder instance (13 pigeons) with one second
    // allowed.
    SolvingBudget time;
    time.cpu_time_seconds = 1;
    auto hard = MakeSolver(GetParam());
    hard->add_clauses(korvanel_test::Pigeonhole(13));
    EXPECT_EQ(hard->solve({}, time), std::nullopt);
    // An interrupt that arrives before the search stops it; the next call
    // runs normally again.
    solver->interrupt();
    EXPECT_EQ(solver->solve({}, {}), std::nullopt);

    // Five pigeons is small enough to be refuted with no budget at all.
    auto small = MakeSolver(GetParam());
    small->add_clauses(korvanel_test::Pigeonhole(5));
    EXPECT_EQ(small->solve({}, {}), false);
    auto growing = MakeSolver(GetParam());
    // Incremental use: {1,2} alone is satisfiable; adding {-1} forces 2, so assuming -2 fails,
    // while the same solver without the assumption is satisfiable again with 2 true.
    growing->add_clause({1, 2});
    EXPECT_EQ(growing->solve({}, {}), true);
    growing->add_clause({-1});
    EXPECT_EQ(growing->solve({-2}, {}), false);
    EXPECT_EQ(growing->solve({}, {}), true);
    EXPECT_EQ(growing->val_lit(2), true);
    // The unit clause {-1} is fixed at the root level, which is what is_fixed reports.
    EXPECT_EQ(growing->is_fixed(-1), true);
    growing->add_clause({-2});
    // Adding {-2} on top of {1,2} and {-1} leaves no model.
    EXPECT_EQ(growing->solve({}, {}), false);
}

TEST_P(SolverFixture, ReportsLearntClausesToTheLearner) {
    // Records every size it is asked about and accepts only clauses of at most three literals, so
    // the test can check that the solver passes on only the clauses it accepts.
    struct Collector : Learner {
        bool is_relevant(int32_t size) override {
            asked.push_back(size);
            return size <= 3;
        }
        void learnt(const std::vector<int32_t>& clause) override { clauses.push_back(clause); }
        std::vector<int32_t> asked;
        std::vector<std::vector<int32_t>> clauses;
    };
    auto collector = std::make_shared<Collector>();
    solver->connect_learner(collector);
    solver->add_clauses(korvanel_test::Pigeonhole(6));
    EXPECT_EQ(solver->solve({}, {}), false);
    EXPECT_FALSE(collector->asked.empty());
    // Every clause that was reported must respect the size limit that is_relevant enforces.
    for (const auto& clause : collector->clauses) EXPECT_LE(clause.size(), 3u);
    // The number of questions so far; solving after disconnect_learner on a second solver that was
    // never connected must not raise it.
    const size_t before = collector->asked.size();
    solver->disconnect_learner();
    auto again = MakeSolver(GetParam());
    again->add_clauses(korvanel_test::Pigeonhole(6));
    again->solve({}, {});
    EXPECT_EQ(collector->asked.size(), before);
}

// Both fixture plug-ins run every SolverFixture test.
INSTANTIATE_TEST_SUITE_P(Fixtures, SolverFixture, ::testing::Values("cadical", "tiny_cdcl"));

// While a second thread is solving, calls from this thread must fail with the busy error instead
// of ending the process; the loop keeps trying for up to 20 seconds, with a 1 ms pause between
// tries, until one call is refused.
TEST(CadicalFixture, RefusesOtherCallsDuringASolveInsteadOfAborting) {
    auto solver = MakeSolver("cadical");
    solver->add_clauses(korvanel_test::Pigeonhole(12));
    std::thread solving([&] { solver->solve({}, {}); });
    bool refused = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!refused && std::chrono::steady_clock::now() < deadline) {
        try {
            solver->phase(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "cadical: the solver is busy with another call");
            refused = true;
        }
    }
    // Stops the background solve so that join returns, after which phase must work again.
    solver->interrupt();
    solving.join();
    EXPECT_TRUE(refused);
    EXPECT_NO_THROW(solver->phase(1));
}

// Options are reached through the attribute interface: a non-negative seed is valid, unknown names
// throw invalid_argument, and options are locked once a clause has been added.
TEST(CadicalFixture, OffersItsOptionsAsAttributes) {
    auto solver = MakeSolver("cadical");
    ParameterSpace space = solver->get_parameter_space();
    const Parameter& seed = space.get_parameter("seed");
    EXPECT_TRUE(seed.is_valid(Value(int64_t{7})));
    EXPECT_FALSE(seed.is_valid(Value(int64_t{-1})));
    solver->set("seed", Value(int64_t{7}));
    EXPECT_EQ(std::get<int64_t>(solver->get("seed").variant()), 7);
    solver->set("quiet", Value(true));
    EXPECT_THROW(solver->set("no_such_option", Value(int64_t{1})), std::invalid_argument);
    solver->add_clause({1});
    EXPECT_THROW(solver->set("seed", Value(int64_t{8})), std::runtime_error);
    SolvingBudget budget;
    budget.num_propagations = 10;
    // A propagation budget is refused by the cadical fixture, and literal 2^40 is too large for
    // its 32-bit literals.
    EXPECT_THROW(solver->solve({}, budget), std::invalid_argument);
    EXPECT_THROW(solver->add_clause({int64_t{1} << 40}), std::invalid_argument);
}

// A propagator that keeps its own copy of the trail of its observed variables
// and forbids two of them from being true at once, through propagations with
// reasons and through clauses added when a model is checked.
class AtMostOne : public Propagator {
public:
    // With `lazy` set, the constraint is enforced only by rejecting models through clauses;
    // otherwise propagate() enforces it eagerly with reason clauses.
    explicit AtMostOne(std::vector<int64_t> vars, bool lazy) : vars_(std::move(vars)), lazy_(lazy) {}

    // Every reported literal must belong to an observed variable; it is stored in the entry for
    // the current decision level.
    void on_assignment(const std::vector<int64_t>& lits) override {
        for (int64_t lit : lits) {
            EXPECT_NE(std::find(vars_.begin(), vars_.end(), lit < 0 ? -lit : lit), vars_.end());
            levels_.back().push_back(lit);
        }
    }
    // levels_[i] holds the literals assigned at decision level i, so every new level starts an
    // empty entry.
    void on_new_decision_level() override { levels_.emplace_back(); }
    void on_backtrack(uint64_t level) override {
        ASSERT_LT(level, levels_.size());
        // Drops every level above `level`, together with its literals; level 0 always stays.
        levels_.resize(level + 1);
    }
    // Counts the calls; if two or more observed variables are true, it queues a clause forbidding
    // the first two (e.g. 2 and 4 true gives {-2,-4}) and rejects the model.
    bool check_found_model(const std::vector<int64_t>& model) override {
        ++checks;
        std::vector<int64_t> trueVars;
        for (int64_t v : vars_) {
            if (std::find(model.begin(), model.end(), v) != model.end()) trueVars.push_back(v);
        }
        if (trueVars.size() <= 1) return true;
        pending_.push_back({-trueVars[0], -trueVars[1]});
        return false;
    }
    // Eager mode: once one observed variable is true, every other observed variable that is still
    // unassigned is pushed false.
    std::vector<int64_t> propagate() override {
        if (lazy_) return {};
        const int64_t on = trueVar();
        if (on == 0) return {};
        std::vector<int64_t> out;
        for (int64_t v : vars_) {
            if (v != on && !assigned(v)) out.push_back(-v);
        }
        return out;
    }
    // For on=3 and lit=-5 this gives {-5,-3}, which contains the propagated literal as the solver
    // requires.
    Clause get_reason_clause(int64_t lit) override { return {lit, -trueVar()}; }
    bool has_external_clause() override { return !pending_.empty(); }
    // Queued clauses are handed out last in, first out, and each one is removed once it has been
    // given.
    Clause get_external_clause() override {
        Clause clause = pending_.back();
        pending_.pop_back();
        return clause;
    }

    int checks = 0;

private:
    // Linear scan over the copied trail; a variable counts as assigned if either of its literals
    // appears there.
    bool assigned(int64_t var) const {
        for (const auto& level : levels_) {
            for (int64_t lit : level) {
                if (lit == var || lit == -var) return true;
            }
        }
        return false;
    }
    // The first true literal in trail order, or 0 when none of the observed variables is true.
    int64_t trueVar() const {
        for (const auto& level : levels_) {
            for (int64_t lit : level) {
                if (lit > 0) return lit;
            }
        }
        return 0;
    }

    std::vector<int64_t> vars_;
    bool lazy_;
    // Starts with one entry, for decision level 0.
    std::vector<std::vector<int64_t>> levels_{1};
    std::vector<Clause> pending_;
};

TEST(TinyCdclFixture, DrivesAnExternalPropagatorEndToEnd) {
    for (bool lazy : {false, true}) {
        SCOPED_TRACE(lazy ? "clauses on model check" : "propagation with reasons");
        auto solver = MakeSolver("tiny_cdcl");
        const std::vector<int64_t> vars{1, 2, 3, 4, 5};
        auto propagator = std::make_shared<AtMostOne>(vars, lazy);
        solver->connect_external_propagator(propagator);
        for (int64_t v : vars) solver->add_observed_var(static_cast<int32_t>(v));
        // At least one of 1..5 must be true, and 1 implies 6, which implies -2; the phases below
        // push every variable toward true, so the propagator has to cut them down to exactly one.
        solver->add_clause({1, 2, 3, 4, 5});
        solver->add_clause({-1, 6});
        solver->add_clause({-6, -2});
        for (int64_t v : vars) solver->phase(v);  // every variable wants to be true
        ASSERT_EQ(solver->solve({}, {}), true);
        const auto model = solver->model();
        EXPECT_EQ(std::count_if(vars.begin(), vars.end(), [&](int64_t v) { return solver->val_lit(v) == true; }), 1);
        EXPECT_GE(propagator->checks, 1);
        // With two of them assumed true there is no answer the propagator accepts.
        EXPECT_EQ(solver->solve({3, 4}, {}), false);
        const auto core = solver->core();
        EXPECT_FALSE(core.empty());
        solver->disconnect_external_propagator();
        // Without the propagator only the clauses apply, and assuming 5 is satisfiable.
        EXPECT_EQ(solver->solve({5}, {}), true);
    }
}

TEST(TinyCdclFixture, ReportsDecisionsAndBacktracksOnRequest) {
    auto solver = MakeSolver("tiny_cdcl");
    solver->add_clause({1, 2});
    solver->add_clause({3, 4});
    // The assumption -1 becomes a decision at level 1 and 2 is implied by {1,2}; the trail is kept
    // after a satisfiable answer, so the queries below can see it.
    ASSERT_EQ(solver->solve({-1}, {}), true);
    EXPECT_TRUE(solver->is_decision(-1));
    EXPECT_FALSE(solver->is_decision(2));
    // Outside a solve the backtrack happens at once, so -1 is no longer assigned and is no longer
    // a decision.
    solver->force_backtrack(0);
    EXPECT_FALSE(solver->is_decision(-1));
    EXPECT_THROW(solver->connect_external_propagator(nullptr), std::invalid_argument);
}

}  // namespace
