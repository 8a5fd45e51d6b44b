/*
 * Checks ParameterSpace, which stores its own copy of each named parameter as one of the kinds it
 * knows. Lookups by an unknown name throw invalid_argument, and a repeated name keeps the first
 * entry. Copies of a space share the stored objects, and subclasses of a known kind lose their
 * refinement. Interface kinds keep their exact type, and an unknown kind is refused with
 * runtime_error before anything is stored.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <typeinfo>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "korvanel/korvanel.hpp"

namespace {

using namespace Korvanel;

// A kind outside the known ones.
class CustomParameter : public Parameter {
public:
    // Derives from Parameter directly, so it matches none of the kinds the space can store.
    Value default_value() const override { return Value(); }
    bool is_valid(Value) const override { return true; }
};

// A plug-in's own refinement of a known kind.
class EvenParameter : public IntegerParameter {
public:
    // An IntegerParameter with default 0 and bounds 0 and 100 that also rejects odd values;
    // std::get<1> reads the integer alternative of Value.
    EvenParameter() : IntegerParameter(0, 0, 100) {}
    bool is_valid(Value value) const override {
        return IntegerParameter::is_valid(value) && std::get<1>(value) % 2 == 0;
    }
};

// Returns the invalid_argument message from get_parameter, or a marker when none is thrown.
std::string invalid_argument_message(ParameterSpace& space, const std::string& name) {
    try {
        space.get_parameter(name);
    } catch (const std::invalid_argument& error) {
        return error.what();
    }
    return "<no invalid_argument>";
}

TEST(ParameterSpace, EmptySpaceKnowsNoParameter) {
    ParameterSpace space;
    EXPECT_TRUE(space.all_parameters().empty());
    EXPECT_EQ(invalid_argument_message(space, "x"), "Unknown parameter 'x'");
    // The name is quoted, so an empty name shows as ''.
    EXPECT_EQ(invalid_argument_message(space, ""), "Unknown parameter ''");
}

TEST(ParameterSpace, FirstParameterAddedUnderANameWins) {
    ParameterSpace space;
    space.add_parameter("x", IntegerParameter(3, 0, 9));
    // Ignored: the IntegerParameter added first stays, with its default 3.
    space.add_parameter("x", BooleanParameter(true));
    EXPECT_EQ(space.all_parameters(), std::vector<std::string>{"x"});
    const Parameter& stored = space.get_parameter("x");
    ASSERT_NE(dynamic_cast<const IntegerParameter*>(&stored), nullptr);
    EXPECT_EQ(std::get<1>(stored.default_value()), 3);
}

TEST(ParameterSpace, StoresIndependentCopiesSharedBetweenCopiesOfTheSpace) {
    ParameterSpace space;
    auto mode = std::make_unique<CategoricalParameter>("a", std::vector<std::string>{"a", "b"});
    space.add_parameter("mode", *mode);
    // Destroying the source before the lookup shows the space holds its own copy.
    mode.reset();
    ParameterSpace copy = space;
    const Parameter& stored = space.get_parameter("mode");
    EXPECT_EQ(std::get<0>(stored.default_value()), "a");
    EXPECT_TRUE(stored.is_valid(Value("b")));
    // Copying the space yields the same stored object, so copies share it rather than cloning it
    // again.
    EXPECT_EQ(&copy.get_parameter("mode"), &stored);
}

TEST(ParameterSpace, RefinedKindsAreStoredAsTheirKnownBase) {
    ParameterSpace space;
    space.add_parameter("even", EvenParameter());
    const Parameter& stored = space.get_parameter("even");
    EXPECT_EQ(typeid(stored), typeid(IntegerParameter));
    // 3 is odd yet valid: the stored object is a plain IntegerParameter, so EvenParameter's check
    // is gone.
    EXPECT_TRUE(stored.is_valid(Value(3)));
}

TEST(ParameterSpace, EveryInterfaceKindIsStoredAsItself) {
    ParameterSpace space;
    space.add_parameter("sat", InterfaceParameter<SatSolver>());
    space.add_parameter("incr", InterfaceParameter<NonIncrSatSolver>());
    space.add_parameter("cnf", InterfaceParameter<ClauseContainer>());
    space.add_parameter("max", InterfaceParameter<MaxSatSolver>());
    space.add_parameter("nmax", InterfaceParameter<NonIncrMaxSatSolver>());
    space.add_parameter("wcnf", InterfaceParameter<WClauseContainer>());
    space.add_parameter("enc", InterfaceParameter<PbToCnfEncoder>());
    space.add_parameter("dec", InterfaceParameter<CnfToPbDecoder>());
    space.add_parameter("learn", InterfaceParameter<Learner>());
    space.add_parameter("prop", InterfaceParameter<Propagator>());
    space.add_parameter("any", InterfaceParameter<Plugin>());
    EXPECT_EQ(typeid(space.get_parameter("sat")), typeid(InterfaceParameter<SatSolver>));
    EXPECT_EQ(typeid(space.get_parameter("nmax")), typeid(InterfaceParameter<NonIncrMaxSatSolver>));
    EXPECT_EQ(typeid(space.get_parameter("learn")), typeid(InterfaceParameter<Learner>));
    EXPECT_EQ(typeid(space.get_parameter("any")), typeid(InterfaceParameter<Plugin>));
    // A null shared_ptr<Propagator> counts as a valid value.
    EXPECT_TRUE(space.get_parameter("prop").is_valid(Value(std::shared_ptr<Propagator>())));
    EXPECT_EQ(space.all_parameters().size(), 11u);
}

TEST(ParameterSpace, UnknownKindIsRefusedAndLeavesTheSpaceUnchanged) {
    ParameterSpace space;
    space.add_parameter("kept", BooleanParameter(false));
    try {
        // The refusal comes before storing: only "kept" remains afterwards.
        space.add_parameter("custom", CustomParameter());
        FAIL() << "nothing thrown";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Unknown Parameter type in visit");
    }
    EXPECT_EQ(space.all_parameters(), std::vector<std::string>{"kept"});

    const CustomParameter custom;
    const BooleanParameter flag(true);
    // The constructor also refuses when any entry has an unknown kind.
    EXPECT_THROW(ParameterSpace({{"flag", std::cref(flag)}, {"custom", std::cref(custom)}}), std::runtime_error);
}

TEST(ParameterSpace, ConstructorCopiesEveryEntry) {
    const IntegerParameter level(1, 0, 3);
    const RealParameter ratio(0.5, 0.0, 1.0);
    // Each referenced parameter is copied, so the stored address differs from the source; names
    // are sorted because the test assumes no order.
    ParameterSpace space({{"level", std::cref(level)}, {"ratio", std::cref(ratio)}});
    auto names = space.all_parameters();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"level", "ratio"}));
    EXPECT_NE(&space.get_parameter("level"), static_cast<const Parameter*>(&level));
}

}  // namespace
