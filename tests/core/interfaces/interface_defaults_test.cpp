/*
 * Checks what the interface base classes do when a subclass implements only the operations they
 * require, using stub subclasses that record their input. A parameterised suite turns each case
 * into a fresh object plus one call. It expects UnsupportedMethodException with the text "Not
 * implemented (<operation>)". The remaining tests pin the defaults that do work: add_clauses
 * forwarding to add_clause, benefit derived from total_weight and cost, Plugin refusing every
 * setting name, Propagator suggesting nothing, and exceptions keeping their message.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "korvanel/korvanel.hpp"
#include "interface_stubs.hpp"

namespace {

using namespace Korvanel;

// Minimal implementations: only the required operations.

class Container : public korvanel_test::NoVariables<ClauseContainer> {
public:
    // A clause whose first literal is 0 throws, so a test can make add_clause fail partway through
    // a batch; accepted clauses are kept in order in added.
    void add_clause(const Clause& clause) override {
        if (!clause.empty() && clause.front() == 0) throw std::runtime_error("rejected");
        added.push_back(clause);
    }
    std::vector<Clause> added;
};

using NonIncrSolver = korvanel_test::StubSatSolver<NonIncrSatSolver>;
using Solver = korvanel_test::StubSatSolver<SatSolver>;

class WContainer : public korvanel_test::NoVariables<WClauseContainer> {
public:
    // Records each clause with the weight it arrived with, so forwarding can be compared exactly.
    void add_clause(const Clause& clause, Weight weight) override { added.emplace_back(clause, weight); }
    std::vector<std::pair<Clause, Weight>> added;
};

// Counts the calls of cost().
template <class Base>
class MaxSolverOf : public korvanel_test::StubMaxSatSolver<Base> {
public:
    // cost() is const, so the counter it increments has to be mutable.
    uint64_t cost() const override {
        ++cost_calls;
        return cost_value;
    }

    uint64_t cost_value = 0;
    mutable int cost_calls = 0;
};
using NonIncrMaxSolver = MaxSolverOf<NonIncrMaxSatSolver>;
using MaxSolver = MaxSolverOf<MaxSatSolver>;

using MinimalPropagator = korvanel_test::QuietPropagator<>;

// label also becomes the generated test name, so it may hold only letters, digits and underscores.
struct DefaultCase {
    std::string label;     // test name
    std::string message;   // expected what()
    std::function<void()> call;
};

// GoogleTest finds this by argument-dependent lookup and prints the label instead of the
// std::function's bytes when a case fails.
void PrintTo(const DefaultCase& c, std::ostream* os) { *os << c.label; }

// Wraps an operation so each run constructs a new T inside the test body; no object is shared
// between cases.
template <class T, class F>
std::function<void()> on(F f) {
    return [f] {
        T object;
        f(object);
    };
}

std::vector<DefaultCase> unsupported_defaults() {
    // Builds the expected text, so msg("melt") gives "Not implemented (melt)".
    const auto msg = [](const std::string& op) { return "Not implemented (" + op + ")"; };
    using NI = NonIncrSolver;
    using WM = NonIncrMaxSolver;
    // Some cases check dispatch rather than one method: o.ClauseContainer::clone() reaches the
    // base default directly, the through_base cases call clone via a base reference, and benefit
    // without total_weight reports total_weight, the operation it fails on.
    return {
        {"ClauseContainer_num_clauses", msg("num_clauses"), on<Container>([](auto& o) { o.num_clauses(); })},
        {"ClauseContainer_clone", msg("clone"), on<Container>([](auto& o) { o.ClauseContainer::clone(); })},
        {"ClauseContainer_add_lit", msg("add_lit"), on<Container>([](auto& o) { o.add_lit(1); })},
        {"NonIncrSatSolver_clone", msg("clone"), on<NI>([](auto& o) { o.clone(); })},
        {"NonIncrSatSolver_val_lit", msg("val_lit"), on<NI>([](auto& o) { o.val_lit(1); })},
        {"NonIncrSatSolver_propagate", msg("propagate"), on<NI>([](auto& o) { o.propagate({1}); })},
        {"NonIncrSatSolver_core", msg("core"), on<NI>([](auto& o) { o.core(); })},
        {"NonIncrSatSolver_failed", msg("failed"), on<NI>([](auto& o) { o.failed(1); })},
        {"NonIncrSatSolver_interrupt", msg("interrupt"), on<NI>([](auto& o) { o.interrupt(); })},
        {"NonIncrSatSolver_phase", msg("phase"), on<NI>([](auto& o) { o.phase(-1); })},
        {"NonIncrSatSolver_unphase", msg("unphase"), on<NI>([](auto& o) { o.unphase(1); })},
        {"NonIncrSatSolver_get_phase", msg("get_phase"), on<NI>([](auto& o) { o.get_phase(1); })},
        {"NonIncrSatSolver_is_fixed", msg("is_fixed"), on<NI>([](auto& o) { o.is_fixed(1); })},
        {"NonIncrSatSolver_is_frozen", msg("is_frozen"), on<NI>([](auto& o) { o.is_frozen(1); })},
        {"NonIncrSatSolver_freeze", msg("freeze"), on<NI>([](auto& o) { o.freeze(1); })},
        {"NonIncrSatSolver_melt", msg("melt"), on<NI>([](auto& o) { o.melt(1); })},
        {"NonIncrSatSolver_simplify", msg("simplify"), on<NI>([](auto& o) { o.simplify(3); })},
        {"NonIncrSatSolver_num_conflicts", msg("num_conflicts"), on<NI>([](auto& o) { o.num_conflicts(); })},
        {"NonIncrSatSolver_num_active_vars", msg("num_active_vars"), on<NI>([](auto& o) { o.num_active_vars(); })},
        {"NonIncrSatSolver_assume", msg("assume"), on<NI>([](auto& o) { o.assume(1); })},
        {"NonIncrSatSolver_add_lit", msg("add_lit"), on<NI>([](auto& o) { o.add_lit(0); })},
        {"SatSolver_clone", msg("clone"), on<Solver>([](auto& o) { o.clone(); })},
        {"SatSolver_clone_through_base", msg("clone"),
         on<Solver>([](auto& o) { static_cast<ClauseContainer&>(o).clone(); })},
        {"SatSolver_connect_external_propagator", msg("connect_external_propagator"),
         on<Solver>([](auto& o) { o.connect_external_propagator(std::make_shared<MinimalPropagator>()); })},
        {"SatSolver_disconnect_external_propagator", msg("disconnect_external_propagator"),
         on<Solver>([](auto& o) { o.disconnect_external_propagator(); })},
        {"SatSolver_add_observed_var", msg("add_observed_var"), on<Solver>([](auto& o) { o.add_observed_var(1); })},
        {"SatSolver_remove_observed_var", msg("remove_observed_var"),
         on<Solver>([](auto& o) { o.remove_observed_var(1); })},
        {"SatSolver_reset_observed_vars", msg("reset_observed_vars"),
         on<Solver>([](auto& o) { o.reset_observed_vars(); })},
        {"SatSolver_is_decision", msg("is_decision"), on<Solver>([](auto& o) { o.is_decision(1); })},
        {"SatSolver_force_backtrack", msg("force_backtrack"), on<Solver>([](auto& o) { o.force_backtrack(0); })},
        {"SatSolver_connect_learner", msg("connect_learner"), on<Solver>([](auto& o) { o.connect_learner(nullptr); })},
        {"SatSolver_disconnect_learner", msg("disconnect_learner"), on<Solver>([](auto& o) { o.disconnect_learner(); })},
        {"SatSolver_melt", msg("melt"), on<Solver>([](auto& o) { o.melt(1); })},
        {"WClauseContainer_num_clauses", msg("num_clauses"), on<WContainer>([](auto& o) { o.num_clauses(); })},
        {"WClauseContainer_total_weight", msg("total_weight"), on<WContainer>([](auto& o) { o.total_weight(); })},
        {"WClauseContainer_clone", msg("clone"), on<WContainer>([](auto& o) { o.clone(); })},
        {"WClauseContainer_add_weight", msg("add_weight"),
         on<WContainer>([](auto& o) { o.add_weight(SPECIAL_WEIGHTS::TOP_WEIGHT); })},
        {"WClauseContainer_add_lit", msg("add_lit"), on<WContainer>([](auto& o) { o.add_lit(2); })},
        {"WClauseContainer_add_soft_lit", msg("add_soft_lit"), on<WContainer>([](auto& o) { o.add_soft_lit(2, 5); })},
        {"NonIncrMaxSatSolver_clone", msg("clone"), on<WM>([](auto& o) { o.clone(); })},
        {"NonIncrMaxSatSolver_lower_bound", msg("lower_bound"), on<WM>([](auto& o) { o.lower_bound(); })},
        {"NonIncrMaxSatSolver_core", msg("core"), on<WM>([](auto& o) { o.core(); })},
        {"NonIncrMaxSatSolver_interrupt", msg("interrupt"), on<WM>([](auto& o) { o.interrupt(); })},
        {"NonIncrMaxSatSolver_simplify", msg("simplify"), on<WM>([](auto& o) { o.simplify(1); })},
        {"NonIncrMaxSatSolver_num_conflicts", msg("num_conflicts"), on<WM>([](auto& o) { o.num_conflicts(); })},
        {"NonIncrMaxSatSolver_assume", msg("assume"), on<WM>([](auto& o) { o.assume(1); })},
        {"NonIncrMaxSatSolver_val_lit", msg("val_lit"), on<WM>([](auto& o) { o.val_lit(1); })},
        {"NonIncrMaxSatSolver_benefit_without_total_weight", msg("total_weight"),
         on<WM>([](auto& o) { o.benefit(); })},
        {"MaxSatSolver_clone", msg("clone"), on<MaxSolver>([](auto& o) { o.clone(); })},
        {"MaxSatSolver_clone_through_base", msg("clone"),
         on<MaxSolver>([](auto& o) { static_cast<WClauseContainer&>(o).clone(); })},
    };
}

// Empty fixture; TestWithParam only supplies GetParam for the cases above.
class UnsupportedDefault : public ::testing::TestWithParam<DefaultCase> {};

TEST_P(UnsupportedDefault, ThrowsNotImplementedWithTheOperationName) {
    try {
        GetParam().call();
        // Reached only when the call returns normally; an exception of any other type is not
        // caught here and fails the test as uncaught.
        FAIL() << "nothing thrown";
    } catch (const UnsupportedMethodException& error) {
        EXPECT_EQ(std::string(error.what()), GetParam().message);
    }
}

// The name generator appends each label, giving instances such as
// Interfaces/UnsupportedDefault.ThrowsNotImplementedWithTheOperationName/SatSolver_melt.
INSTANTIATE_TEST_SUITE_P(Interfaces, UnsupportedDefault, ::testing::ValuesIn(unsupported_defaults()),
                         [](const auto& info) { return info.param.label; });

TEST(ClauseContainerDefaults, AddClausesOffersEachClauseInOrderAndStopsAtTheFirstFailure) {
    Container container;
    // An empty batch calls add_clause zero times.
    container.add_clauses({});
    EXPECT_TRUE(container.added.empty());

    // The empty clause is passed on too; Container checks emptiness before reading front().
    container.add_clauses({{1, 2}, {}, {-3}});
    EXPECT_EQ(container.added, (std::vector<Clause>{{1, 2}, {}, {-3}}));

    Container failing;
    // {0, 5} throws, so {4} stays added and {6} is never offered; nothing is rolled back.
    EXPECT_THROW(failing.add_clauses({{4}, {0, 5}, {6}}), std::runtime_error);
    EXPECT_EQ(failing.added, (std::vector<Clause>{{4}}));
}

TEST(WClauseContainerDefaults, AddClausesPassesTheOneWeightToEveryClause) {
    WContainer container;
    container.add_clauses({{1}, {-2, 3}}, SPECIAL_WEIGHTS::TOP_WEIGHT);
    // A numeric weight of UINT64_MAX is forwarded unchanged, just like TOP_WEIGHT.
    container.add_clauses({{4}}, Weight(std::in_place_index<0>, UINT64_MAX));
    ASSERT_EQ(container.added.size(), 3u);
    EXPECT_EQ(container.added[0], std::make_pair(Clause{1}, Weight(SPECIAL_WEIGHTS::TOP_WEIGHT)));
    EXPECT_EQ(container.added[1], std::make_pair(Clause{-2, 3}, Weight(SPECIAL_WEIGHTS::TOP_WEIGHT)));
    EXPECT_EQ(container.added[2], std::make_pair(Clause{4}, Weight(std::in_place_index<0>, UINT64_MAX)));
}

// Supplies total_weight so that the default benefit can run to the end.
class WeightedMaxSolver : public NonIncrMaxSolver {
public:
    uint64_t total_weight() const override { return total; }
    uint64_t total = 0;
};

// benefit subtracts cost from total_weight in uint64_t with no clamp at zero: 10 - 3 = 7, while 3
// - 10 wraps around.
TEST(NonIncrMaxSatSolverDefaults, BenefitIsTotalWeightMinusCostModulo64Bits) {
    WeightedMaxSolver solver;
    solver.total = 10;
    solver.cost_value = 3;
    EXPECT_EQ(solver.benefit(), 7u);
    solver.total = 3;
    solver.cost_value = 10;
    EXPECT_EQ(solver.benefit(), UINT64_MAX - 6);  // 2^64 - 7
}

// The default asks for total_weight first, and its throw ends benefit before cost is called, so
// cost_calls stays 0.
TEST(NonIncrMaxSatSolverDefaults, BenefitWithoutTotalWeightNeverAsksForTheCost) {
    NonIncrMaxSolver solver;
    EXPECT_THROW(solver.benefit(), UnsupportedMethodException);
    EXPECT_EQ(solver.cost_calls, 0);
}

// The base Plugin has no attributes and an empty parameter space, and both set and get refuse
// every name with std::invalid_argument.
TEST(PluginDefaults, SettingsAreRejectedByName) {
    Plugin plugin;
    EXPECT_TRUE(plugin.list_attributes().empty());
    EXPECT_TRUE(plugin.get_parameter_space().all_parameters().empty());
    // Names include the empty string and one with a space; the message is "Invalid name " plus the
    // name, so an empty name leaves a trailing space.
    for (const std::string name : {"verbosity", "", "x y"}) {
        try {
            plugin.set(name, Value(int64_t{1}));
            // ADD_FAILURE keeps the loop going, so every name and both calls are checked even
            // after one failure.
            ADD_FAILURE() << "set accepted " << name;
        } catch (const std::invalid_argument& error) {
            EXPECT_EQ(std::string(error.what()), "Invalid name " + name);
        }
        try {
            plugin.get(name);
            ADD_FAILURE() << "get accepted " << name;
        } catch (const std::invalid_argument& error) {
            EXPECT_EQ(std::string(error.what()), "Invalid name " + name);
        }
    }
}

// With only the required callbacks, decide returns 0, and propagate and get_reason_clause return
// empty lists.
TEST(PropagatorDefaults, SuggestNothing) {
    MinimalPropagator propagator;
    EXPECT_EQ(propagator.decide(), 0);
    EXPECT_TRUE(propagator.propagate().empty());
    EXPECT_TRUE(propagator.get_reason_clause(5).empty());
}

TEST(Exceptions, CarryTheirMessageThroughCopies) {
    const UnsupportedMethodException original("Not implemented (melt)");
    // A copy keeps its own message, and what() through a std::exception reference reaches the same
    // text.
    const UnsupportedMethodException copy = original;
    EXPECT_STREQ(copy.what(), "Not implemented (melt)");
    EXPECT_STREQ(NotSolvedException("no answer yet").what(), "no answer yet");
    EXPECT_STREQ(UnsatisfiableException("no model").what(), "no model");
    const std::exception& base = original;
    EXPECT_STREQ(base.what(), "Not implemented (melt)");
}

}  // namespace
