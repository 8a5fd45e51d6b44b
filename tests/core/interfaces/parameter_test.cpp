/*
 * Checks how each parameter kind judges a Value and what it reports as default, bounds and
 * choices. validity_cases builds a table of labelled cases once. One parameterised test compares
 * is_valid on each case against the expected verdict. The label of each case becomes its test name
 * through the instantiation's name generator, and also its printed form through PrintTo. The
 * remaining tests call default_value and the accessors directly, showing that scalar defaults come
 * back unchecked and that interface parameters have no default at all.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "korvanel/korvanel.hpp"

namespace {

using namespace Korvanel;

// One row of the validity table: the parameter object under test, the value offered, and the
// verdict is_valid must give. Parameters are held by shared_ptr so several rows can probe the same
// object.
struct ValidityCase {
    std::string label;
    std::shared_ptr<Parameter> parameter;
    Value value;
    bool valid;
};

// Lets GoogleTest name a failing case by its label instead of dumping the struct's bytes, which
// hold a shared_ptr and a variant.
void PrintTo(const ValidityCase& c, std::ostream* os) { *os << c.label; }

// Builds the table. Bounds are inclusive: for the 0..10 integer, 0 and 10 pass while -1 and 11
// fail. The Value alternative must match the kind exactly, with no conversion: 5.0 is refused by
// the integer parameter and 1 by the real one.
std::vector<ValidityCase> validity_cases() {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    auto integer = std::make_shared<IntegerParameter>(5, 0, 10);
    // Spans the whole int64_t range, so INT64_MIN at the lower bound must pass without overflow in
    // the range check.
    auto wide = std::make_shared<IntegerParameter>(0, INT64_MIN, INT64_MAX);
    auto real = std::make_shared<RealParameter>(0.5, 0.0, 1.0);
    // An infinite maximum, so infinity itself lies inside [0, inf] and must be accepted.
    auto unbounded = std::make_shared<RealParameter>(0.0, 0.0, inf);
    auto boolean = std::make_shared<BooleanParameter>(false);
    auto categorical = std::make_shared<CategoricalParameter>("fast", std::vector<std::string>{"fast", "slow"});
    // No choices at all, so even the default "fast" is rejected.
    auto no_choices = std::make_shared<CategoricalParameter>("fast", std::vector<std::string>{});
    // Interface parameters accept their own pointer alternative, empty or holding an object. Any
    // other interface's pointer alternative is refused.
    auto containers = std::make_shared<InterfaceParameter<ClauseContainer>>();
    auto plugins = std::make_shared<InterfaceParameter<Plugin>>();
    // RealAbove uses nextafter(1.0, 2.0), the smallest double above 1.0, to test the upper bound
    // exactly. Categorical matching is exact: a different case, a trailing blank, and the six-byte
    // string with an embedded NUL all fail.
    return {
        {"IntegerLowerBound", integer, Value(0), true},
        {"IntegerUpperBound", integer, Value(10), true},
        {"IntegerBelow", integer, Value(-1), false},
        {"IntegerAbove", integer, Value(11), false},
        {"IntegerGivenDouble", integer, Value(5.0), false},
        {"IntegerGivenBool", integer, Value(true), false},
        {"IntegerGivenString", integer, Value("5"), false},
        {"IntegerFullRange", wide, Value(int64_t{INT64_MIN}), true},
        {"RealLowerBound", real, Value(0.0), true},
        {"RealUpperBound", real, Value(1.0), true},
        {"RealAbove", real, Value(std::nextafter(1.0, 2.0)), false},
        {"RealNaN", real, Value(nan), false},
        {"RealGivenInteger", real, Value(1), false},
        {"RealInfinityWithInfiniteMaximum", unbounded, Value(inf), true},
        {"BooleanTrue", boolean, Value(true), true},
        {"BooleanFalse", boolean, Value(false), true},
        {"BooleanGivenInteger", boolean, Value(1), false},
        {"CategoricalChoice", categorical, Value("slow"), true},
        {"CategoricalOtherCase", categorical, Value("Fast"), false},
        {"CategoricalTrailingBlank", categorical, Value("fast "), false},
        {"CategoricalEmpty", categorical, Value(""), false},
        {"CategoricalEmbeddedNul", categorical, Value(std::string("fast\0x", 6)), false},
        {"CategoricalNoChoices", no_choices, Value("fast"), false},
        {"InterfaceEmptyPointer", containers, Value(std::shared_ptr<ClauseContainer>()), true},
        {"InterfaceHoldingObject", containers,
         Value(std::shared_ptr<ClauseContainer>(std::make_shared<CnfFormula>())), true},
        {"InterfaceDerivedAlternative", containers, Value(std::shared_ptr<SatSolver>()), false},
        {"InterfaceBaseAlternative", containers, Value(std::shared_ptr<Plugin>()), false},
        {"PluginGivenContainer", plugins, Value(std::shared_ptr<ClauseContainer>()), false},
        {"PluginGivenPlugin", plugins, Value(std::make_shared<Plugin>()), true},
    };
}

// Empty fixture; GetParam supplies one ValidityCase per instantiated test.
class ParameterValidity : public ::testing::TestWithParam<ValidityCase> {};

TEST_P(ParameterValidity, JudgesTheValue) {
    EXPECT_EQ(GetParam().parameter->is_valid(GetParam().value), GetParam().valid);
}

// The lambda turns each label into the test name. Labels must therefore be unique and made only of
// letters, digits and underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Kinds, ParameterValidity, ::testing::ValuesIn(validity_cases()),
                         [](const auto& info) { return info.param.label; });

// Defaults are returned as constructed even when outside their own bounds: 42 is above the maximum
// 10, and -2.5 is below the minimum 0.0.
TEST(ParameterDefaults, ScalarKindsReturnTheirDefaultUnchecked) {
    const Value integer = IntegerParameter(42, 0, 10).default_value();
    // ASSERT stops here on a wrong alternative, before std::get would throw bad_variant_access.
    ASSERT_EQ(integer.index(), 1u);
    EXPECT_EQ(std::get<1>(integer), 42);

    const Value real = RealParameter(-2.5, 0.0, 1.0).default_value();
    ASSERT_EQ(real.index(), 2u);
    EXPECT_EQ(std::get<2>(real), -2.5);

    const Value boolean = BooleanParameter(true).default_value();
    ASSERT_EQ(boolean.index(), 3u);
    EXPECT_TRUE(std::get<3>(boolean));

    // A categorical default need not be one of the choices; with no choices, is_valid rejects the
    // parameter's own default.
    const CategoricalParameter categorical("medium", {});
    const Value text = categorical.default_value();
    ASSERT_EQ(text.index(), 0u);
    EXPECT_EQ(std::get<0>(text), "medium");
    EXPECT_FALSE(categorical.is_valid(text));
}

// Expects a runtime_error with exactly this text. FAIL marks the test failed if default_value
// returns normally.
TEST(ParameterDefaults, InterfaceKindsHaveNone) {
    try {
        InterfaceParameter<Learner>().default_value();
        FAIL() << "nothing thrown";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "No default value for interfaces");
    }
}

// Bounds come back as constructed, and choices keep the given order rather than being sorted.
TEST(ParameterAccessors, ReportBoundsAndChoices) {
    const IntegerParameter integer(1, -3, 9);
    EXPECT_EQ(integer.min_value(), -3);
    EXPECT_EQ(integer.max_value(), 9);
    const RealParameter real(0.1, -0.5, 0.75);
    EXPECT_EQ(real.min_value(), -0.5);
    EXPECT_EQ(real.max_value(), 0.75);
    const CategoricalParameter categorical("b", {"c", "a", "b"});
    EXPECT_EQ(categorical.choices(), (std::vector<std::string>{"c", "a", "b"}));
}

}  // namespace
