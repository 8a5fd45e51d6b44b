/*
 * Pins down the layout of Value: which alternative each constructor selects, the fixed index of
 * every interface pointer type, and how copies treat nested lists. Other tests call std::get with
 * these numeric indices, so they depend on this order staying fixed.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "korvanel/korvanel.hpp"

namespace {

using namespace Korvanel;

// A default-constructed Value holds alternative 0, the empty string.
TEST(Value, DefaultHoldsTheEmptyString) {
    const Value value;
    ASSERT_EQ(value.index(), 0u);
    EXPECT_EQ(std::get<0>(value), "");
}

TEST(Value, ConstructionPicksTheExactAlternative) {
    // A string literal lands on the string alternative, and a plain int 7 on the int64_t
    // alternative, so neither is taken as another kind.
    EXPECT_EQ(Value("text").index(), 0u);
    EXPECT_EQ(Value(std::string("text")).index(), 0u);
    EXPECT_EQ(Value(7).index(), 1u);
    EXPECT_EQ(Value(int64_t{-7}).index(), 1u);
    EXPECT_EQ(Value(0.5).index(), 2u);
    EXPECT_EQ(Value(true).index(), 3u);
    EXPECT_EQ(Value(std::vector<Value>{}).index(), 4u);
}

TEST(Value, PointerAlternativesFollowTheFixedOrder) {
    EXPECT_EQ(Value(std::shared_ptr<SatSolver>()).index(), 5u);
    EXPECT_EQ(Value(std::shared_ptr<NonIncrSatSolver>()).index(), 6u);
    EXPECT_EQ(Value(std::shared_ptr<ClauseContainer>()).index(), 7u);
    EXPECT_EQ(Value(std::shared_ptr<MaxSatSolver>()).index(), 8u);
    EXPECT_EQ(Value(std::shared_ptr<NonIncrMaxSatSolver>()).index(), 9u);
    EXPECT_EQ(Value(std::shared_ptr<WClauseContainer>()).index(), 10u);
    EXPECT_EQ(Value(std::shared_ptr<PbToCnfEncoder>()).index(), 11u);
    EXPECT_EQ(Value(std::shared_ptr<CnfToPbDecoder>()).index(), 12u);
    EXPECT_EQ(Value(std::shared_ptr<Learner>()).index(), 13u);
    EXPECT_EQ(Value(std::shared_ptr<Propagator>()).index(), 14u);
    EXPECT_EQ(Value(std::shared_ptr<Plugin>()).index(), 15u);
    // Sixteen alternatives in all; adding or removing a pointer type changes this count and the
    // indices above.
    EXPECT_EQ(std::variant_size_v<ValueVariant>, 16u);
}

// Copying outer copies the nested vectors too, so changing the copy's inner list leaves outer's
// "a" in place. Pointers are shared, not cloned, so formula ends with three owners: the local,
// outer's element and copy's element.
TEST(Value, NestedListsAreDeepCopiesAndPointersAreShared) {
    auto formula = std::make_shared<CnfFormula>();
    Value inner(std::vector<Value>{Value(1), Value("a")});
    Value outer(std::vector<Value>{inner, Value(std::shared_ptr<ClauseContainer>(formula))});

    Value copy = outer;
    std::get<4>(std::get<4>(copy)[0])[1] = Value(false);

    const auto& original_inner = std::get<4>(std::get<4>(outer)[0]);
    EXPECT_EQ(std::get<0>(original_inner[1]), "a");
    EXPECT_EQ(std::get<3>(std::get<4>(std::get<4>(copy)[0])[1]), false);
    EXPECT_EQ(std::get<7>(std::get<4>(copy)[1]).get(), formula.get());
    EXPECT_EQ(formula.use_count(), 3);
}

}  // namespace
