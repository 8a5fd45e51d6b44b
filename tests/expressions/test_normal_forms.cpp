/*
 * Tests the stages that bring an expression toward clauses: removing implications, pushing
 * negations inward (NNF+), and reaching CNF+ either by distribution or with Tseitin auxiliaries.
 * It also covers the shape predicates and the value stack pops. Most expectations compare printed
 * text, so operand order and nesting are fixed exactly, not just meaning. toNnfPlus refuses
 * implications and XOR, so removeImplications must run first, and both CNF+ conversions expect
 * NNF+ input. The random test ties the stages together by checking each result against the
 * original expression.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "expression_kit.hpp"
#include "expressions/cnf_plus.hpp"
#include "expressions/cnf_plus_shape.hpp"
#include "expressions/implication_removal.hpp"
#include "expressions/nnf_plus.hpp"
#include "expressions/value_stack.hpp"
#include "test_support.hpp"

namespace {

const BooleanExpression a = var("a"), b = var("b"), c = var("c"), d = var("d"), x = var("x"), y = var("y");
// p and q are integer sides for comparisons; they print as (a) + (1) and (2) * (b).
const IntegerExpression p = Add(num(a), 1);
const IntegerExpression q = Multiply(2, num(b));

// Returns the message of a std::runtime_error, or "(no error)"; any other exception type, such as
// std::bad_variant_access, propagates.
std::string errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "(no error)";
}

}  // namespace

TEST(ExprImplicationRemoval, RewritesIfAndIffEverywhere) {
    EXPECT_EQ(text(removeImplications(If(a, b))), "(~(a)) | (b)");
    const BooleanExpression iff = removeImplications(Iff(a, b));
    EXPECT_EQ(text(iff), "((~(a)) | (b)) & ((a) | (~(b)))");
    // The same operand nodes in both halves.
    const auto& halves = *std::get<2>(iff);
    EXPECT_EQ(std::get<1>(std::get<2>(halves.lhs)->lhs)->operand, a);
    EXPECT_EQ(std::get<2>(halves.rhs)->lhs, a);
    const BooleanExpression xorNode = Xor(a, b);
    const BooleanExpression rebuilt = removeImplications(xorNode);
    EXPECT_EQ(text(rebuilt), "(a) ^ (b)");
    // The text is unchanged, but the XOR node is rebuilt rather than returned as is.
    EXPECT_NE(std::get<2>(rebuilt).get(), std::get<2>(xorNode).get());
    // Implications inside a comparison's integer operand are rewritten too.
    EXPECT_EQ(text(removeImplications(LessThan(Add(num(If(a, b)), 1), 2))), "(((~(a)) | (b)) + (1)) < (2)");
}

TEST(ExprNnfPlus, WorkedResults) {
    // The double negation cancels, and the result is x itself.
    EXPECT_EQ(toNnfPlus(Not(Not(x)), true), x);
    // Negating a comparison flips its operator, so <= becomes > and >= becomes <, and a negated
    // equality splits into < or >.
    const std::vector<std::pair<BooleanExpression, std::string>> cases{
        {Not(And(x, Not(y))), "(~(x)) | (y)"},
        {Not(Or(x, LessThan(p, q))), "(~(x)) & (((a) + (1)) >= ((2) * (b)))"},
        {Not(Equal(p, q)), "(((a) + (1)) < ((2) * (b))) | (((a) + (1)) > ((2) * (b)))"},
        {Not(BooleanExpression{true}), "0"},
        {Not(LessOrEqual(p, q)), "((a) + (1)) > ((2) * (b))"},
        {Not(GreaterThan(p, q)), "((a) + (1)) <= ((2) * (b))"},
        {Not(GreaterOrEqual(p, q)), "((a) + (1)) < ((2) * (b))"},
        {Not(Or(Not(And(a, b)), c)), "((a) & (b)) & (~(c))"},
    };
    for (const auto& [input, expected] : cases) EXPECT_EQ(text(toNnfPlus(input, true)), expected);

    // The second argument decides whether Boolean operands inside integer expressions are
    // normalized: with false, ~(~(a)) inside the sum stays, and even an implication there is not
    // refused.
    const BooleanExpression inside = LessThan(Add(num(Not(Not(a))), 1), 2);
    EXPECT_EQ(text(toNnfPlus(inside, true)), "((a) + (1)) < (2)");
    EXPECT_EQ(text(toNnfPlus(inside, false)), "((~(~(a))) + (1)) < (2)");
    EXPECT_EQ(text(toNnfPlus(LessThan(Add(num(If(a, b)), 1), 2), false)), "(((a) -> (b)) + (1)) < (2)");
}

TEST(ExprNnfPlus, LeavesComeBackAsThemselves) {
    EXPECT_EQ(std::get<0>(toNnfPlus(x, true)).get(), std::get<0>(x).get());
    EXPECT_EQ(toNnfPlus(true, true), BooleanExpression{true});
    // A comparison is a new node with the same operator and operands.
    const BooleanExpression cmp = LessThan(p, q);
    for (const bool transformOperands : {true, false}) {
        const BooleanExpression result = toNnfPlus(cmp, transformOperands);
        const auto& node = *std::get<3>(result);
        EXPECT_NE(&node, std::get<3>(cmp).get());
        EXPECT_EQ(node.type, PseudoBooleanOperation::Type::LESS_THAN);
        EXPECT_EQ(text(result), text(cmp));
    }
    // With false, the operands are carried over as the same value p.
    EXPECT_EQ(std::get<3>(toNnfPlus(cmp, false))->lhs, p);
}

TEST(ExprValueStack, PopsFailOnEmptyOrIntegerValues) {
    std::vector<IntegerExpression> values;
    EXPECT_EQ(errorOf([&] { popValue(values); }), "Empty vector");
    EXPECT_EQ(errorOf([&] { popBooleanValue(values); }), "Empty vector");
    values = {IntegerExpression{3}};
    // Popping an integer as a Boolean throws std::bad_variant_access, yet the value is still
    // removed from the stack.
    EXPECT_THROW(popBooleanValue(values), std::bad_variant_access);
    EXPECT_TRUE(values.empty());
}

TEST(ExprNnfPlus, RefusesXorAndImplications) {
    // Xor and If are refused directly, Xor under a negation with its own message, and an If inside
    // a comparison when operands are transformed; after removeImplications the same If converts.
    EXPECT_EQ(errorOf([] { toNnfPlus(Xor(a, b), true); }), "Invalid operation when converting to NNF+");
    EXPECT_EQ(errorOf([] { toNnfPlus(If(a, b), true); }), "Invalid operation when converting to NNF+");
    EXPECT_EQ(errorOf([] { toNnfPlus(Not(Xor(a, b)), true); }),
              "Invalid operation (cannot apply de Morgan's Law to (a) ^ (b))");
    EXPECT_EQ(errorOf([] { toNnfPlus(LessThan(num(If(a, b)), 1), true); }),
              "Invalid operation when converting to NNF+");
    EXPECT_EQ(text(toNnfPlus(removeImplications(If(a, b)), true)), "(~(a)) | (b)");
}

TEST(ExprCnfPlus, DistributionExactForms) {
    // Worked case: a | (b & c) distributes to (a | b) & (a | c), with the clause for the right
    // conjunct c printed first; with two conjunctions every pair appears, giving four clauses.
    const std::vector<std::pair<BooleanExpression, std::string>> cases{
        {Or(a, And(b, c)), "((a) | (c)) & ((a) | (b))"},
        {Or(And(a, b), c), "((b) | (c)) & ((a) | (c))"},
        {Or(And(a, And(b, c)), x), "(((c) | (x)) & ((b) | (x))) & ((a) | (x))"},
        {Or(And(a, b), And(c, d)),
         "(((b) | (d)) & ((a) | (d))) & (((b) | (c)) & ((a) | (c)))"},
    };
    for (const auto& [input, expected] : cases) EXPECT_EQ(text(nnfPlusToCnfPlus(input)), expected);
    // XOR is not NNF+, so distribution rejects it even below an And.
    EXPECT_EQ(errorOf([] { nnfPlusToCnfPlus(And(a, Xor(a, b))); }),
              "Invalid operation ((a) ^ (b) is not valid NNF+)");
}

TEST(ExprCnfPlus, TseitinExactForms) {
    // For (a & b) | (c & d), t0 stands for a & b: t0 | c and t0 | d form the main part, and ~t0 |
    // a, ~t0 | b and t0 | ~a | ~b define t0.
    NamedAuxiliaries aux;
    // One auxiliary, for the left conjunction; its definition joins on the right.
    EXPECT_EQ(text(nnfPlusToCnfPlusTseitin(Or(And(a, b), And(c, d)), aux.fn())),
              "(((t0) | (d)) & ((t0) | (c))) & ((((~(t0)) | (b)) & ((~(t0)) | (a))) & ((t0) | ((~(a)) | (~(b)))))");
    EXPECT_EQ(aux.calls(), 1);

    NamedAuxiliaries none;
    // Here the result equals plain distribution, and the generator is never called.
    EXPECT_EQ(text(nnfPlusToCnfPlusTseitin(Or(a, And(b, c)), none.fn())), "((a) | (c)) & ((a) | (b))");
    EXPECT_EQ(none.calls(), 0);
    // Without a generator only expressions that need none convert.
    EXPECT_EQ(text(nnfPlusToCnfPlusTseitin(And(Or(a, b), c), NewAuxFn{})), "((a) | (b)) & (c)");
    // An empty NewAuxFn throws std::bad_function_call once an auxiliary is needed.
    EXPECT_THROW(nnfPlusToCnfPlusTseitin(Or(And(a, b), And(c, d)), NewAuxFn{}), std::bad_function_call);

    const std::vector<std::pair<BooleanExpression, std::string>> cases{
        // A comparison is not a literal here: the conjunction gets an auxiliary.
        {Or(LessOrEqual(p, 1), And(c, d)),
         "((((a) + (1)) <= (1)) | (t0)) & "
         "((((~(t0)) | (d)) & ((~(t0)) | (c))) & ((t0) | ((~(c)) | (~(d)))))"},
        // A conjunction beside a clause: named, then OR-ed with the clause.
        {Or(And(a, b), Or(c, d)),
         "((t0) | ((c) | (d))) & ((((~(t0)) | (b)) & ((~(t0)) | (a))) & ((t0) | ((~(a)) | (~(b)))))"},
    };
    // Each case gets its own generator, so its auxiliary is t0 and exactly one is drawn.
    for (const auto& [input, expected] : cases) {
        NamedAuxiliaries named;
        EXPECT_EQ(text(nnfPlusToCnfPlusTseitin(input, named.fn())), expected);
        EXPECT_EQ(named.calls(), 1);
    }
    EXPECT_EQ(errorOf([] { nnfPlusToCnfPlusTseitin(Xor(a, b), NamedAuxiliaries().fn()); }),
              "Invalid operation ((a) ^ (b) is not valid NNF+)");
}

TEST(ExprCnfPlus, DefinitionsJoinInIntroductionOrder) {
    NamedAuxiliaries aux;
    // Two auxiliaries: the result is And(And(main, d0), d1).
    const BooleanExpression e = And(Or(And(a, b), And(c, d)), Or(And(x, y), And(a, c)));
    const BooleanExpression result = nnfPlusToCnfPlusTseitin(e, aux.fn());
    // ASSERT stops the test before the structure below is inspected if the count differs.
    ASSERT_EQ(aux.calls(), 2);
    // The outermost right conjunct mentions t1 but not t0, and the inner right conjunct mentions
    // t0, so the definition of t0 was joined before that of t1.
    const auto& top = *std::get<2>(result);
    EXPECT_NE(text(top.rhs).find("t1"), std::string::npos);
    EXPECT_EQ(text(top.rhs).find("t0"), std::string::npos);
    const auto& inner = *std::get<2>(top.lhs);
    EXPECT_NE(text(inner.rhs).find("t0"), std::string::npos);
    EXPECT_TRUE(is_cnf_plus(result));

    // The definition of t0 needs t2, drawn after t1: definitions join in
    // the order t0, t1, t2.
    NamedAuxiliaries nested;
    const BooleanExpression e2 = And(Or(And(Or(a, b), Or(c, d)), And(x, y)), Or(And(x, y), And(a, c)));
    EXPECT_EQ(text(nnfPlusToCnfPlusTseitin(e2, nested.fn())),
              "((((((t0) | (y)) & ((t0) | (x))) & (((t1) | (c)) & ((t1) | (a)))) & "
              "((((~(t0)) | ((c) | (d))) & ((~(t0)) | ((a) | (b)))) & "
              "(((t0) | ((t2) | (~(c)))) & ((t0) | ((t2) | (~(d))))))) & "
              "((((~(t1)) | (y)) & ((~(t1)) | (x))) & ((t1) | ((~(x)) | (~(y)))))) & "
              "((((~(t2)) | (~(b))) & ((~(t2)) | (~(a)))) & ((t2) | ((a) | (b))))");
    EXPECT_EQ(nested.calls(), 3);
}

TEST(ExprCnfPlus, RandomExpressionsKeepTheirTruthTable) {
    expression_kit::GeneratorOptions options;
    // XOR is off because toNnfPlus refuses it; comparisons are off as well.
    options.comparisons = false;
    options.xor_ = false;
    expression_kit::RandomExpressions random(7, options);
    for (int i = 0; i < 150; ++i) {
        const BooleanExpression e = random.boolean();
        const BooleanExpression nnf = toNnfPlus(removeImplications(e), true);
        ASSERT_TRUE(expression_kit::sameTruthTable(e, nnf, random.names())) << text(e);
        const BooleanExpression cnf = nnfPlusToCnfPlus(nnf);
        ASSERT_TRUE(is_cnf_plus(cnf));
        // Distribution adds no variables, so its result is compared by truth table over the same
        // names.
        ASSERT_TRUE(expression_kit::sameTruthTable(e, cnf, random.names())) << text(e);
        NamedAuxiliaries aux;
        const BooleanExpression tseitin = nnfPlusToCnfPlusTseitin(nnf, aux.fn());
        ASSERT_TRUE(is_cnf_plus(tseitin));
        // Tseitin adds auxiliaries, so it is checked with cnfAgreesWithEvaluate instead; an empty
        // string means agreement.
        ASSERT_EQ(expression_kit::cnfAgreesWithEvaluate(e, tseitin, random.names()), "");
    }
}

TEST(ExprCnfPlusShape, Tests) {
    const BooleanExpression cmp = LessOrEqual(Add(num(Or(a, b)), 1), 1);
    const BooleanExpression badCmp = LessOrEqual(num(Xor(a, b)), 1);
    struct Case {
        BooleanExpression e;
        bool literal, clause, cnf;
    };
    // A lone literal counts as CNF+ but not as a clause here, false counts as a literal, a double
    // negation does not, and a comparison is a literal only when its operands hold no XOR.
    const std::vector<Case> cases{
        {a, true, false, true},
        {Not(a), true, false, true},
        {Not(Not(a)), false, false, false},
        {BooleanExpression{false}, true, false, true},
        {cmp, true, false, true},
        {badCmp, false, false, false},
        {Or(a, Or(cmp, Not(b))), false, true, true},
        {Or(a, And(b, c)), false, false, false},
        {And(Or(a, b), And(c, cmp)), false, false, true},
        {Xor(a, b), false, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_literal_for_cnf_plus(c.e), c.literal) << text(c.e);
        EXPECT_EQ(is_clause_for_cnf_plus(c.e), c.clause) << text(c.e);
        EXPECT_EQ(is_cnf_plus(c.e), c.cnf) << text(c.e);
    }
    // An integer expression qualifies with negation and constant products, but not with an
    // implication inside.
    EXPECT_TRUE(is_int_expression_for_cnf_plus(Minus(Multiply(2, num(a)))));
    EXPECT_FALSE(is_int_expression_for_cnf_plus(Add(1, num(If(a, b)))));
}
