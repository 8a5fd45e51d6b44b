#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <stdexcept>

#include "expression_kit.hpp"
#include "expressions/clause_extraction.hpp"
#include "expressions/cnf_conversion.hpp"
#include "expressions/cnf_plus.hpp"
#include "expressions/full_cnf.hpp"
#include "test_support.hpp"
#include "korvanel/cnf_formula.hpp"

namespace {

const BooleanExpression a = var("a"), b = var("b"), c = var("c"), x = var("x"), y = var("y");

std::string errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "(no error)";
}

// Whether the name occurs in the text as a whole variable.
bool mentions(const BooleanExpression& e, const std::string& name) {
    return text(e).find("(" + name + ")") != std::string::npos;
}

// The addresses of the operation nodes below a Boolean expression.
std::set<const void*> operationNodes(const BooleanExpression& root) {
    std::set<const void*> nodes;
    std::vector<IntegerExpression> stack{root};
    while (!stack.empty()) {
        const IntegerExpression item = std::move(stack.back());
        stack.pop_back();
        if (item.index() == 2) {
            nodes.insert(std::get<2>(item).get());
            stack.push_back(std::get<2>(item)->operand);
        } else if (item.index() == 3) {
            nodes.insert(std::get<3>(item).get());
            stack.insert(stack.end(), {std::get<3>(item)->lhs, std::get<3>(item)->rhs});
        } else if (item.index() == 1) {
            const BooleanExpression& e = std::get<1>(item);
            if (e.index() == 1) {
                nodes.insert(std::get<1>(e).get());
                stack.push_back(std::get<1>(e)->operand);
            } else if (e.index() == 2) {
                nodes.insert(std::get<2>(e).get());
                stack.insert(stack.end(), {std::get<2>(e)->lhs, std::get<2>(e)->rhs});
            } else if (e.index() == 3) {
                nodes.insert(std::get<3>(e).get());
                stack.insert(stack.end(), {std::get<3>(e)->lhs, std::get<3>(e)->rhs});
            }
        }
    }
    return nodes;
}

bool sharesOperationNode(const BooleanExpression& a, const BooleanExpression& b) {
    const std::set<const void*> left = operationNodes(a);
    for (const void* node : operationNodes(b)) {
        if (left.count(node) != 0) return true;
    }
    return false;
}

}  // namespace

TEST(ExprCnfPlusToCnf, ConstantComparisonsFoldWithoutEncoding) {
    EXPECT_EQ(cnfPlusToCnfTseitin(LessOrEqual(1, 2), NewAuxFn{}), BooleanExpression{true});
    EXPECT_EQ(cnfPlusToCnfTseitin(LessOrEqual(3, 2), NewAuxFn{}), BooleanExpression{false});
    EXPECT_EQ(cnfPlusToCnfTseitin(LessThan(1, 2), NewAuxFn{}), BooleanExpression{true});
    EXPECT_EQ(text(cnfPlusToCnfTseitin(And(a, Or(Not(b), c)), NewAuxFn{})), "(a) & ((~(b)) | (c))");
    // A zero coefficient cannot lift the sum above the bound.
    EXPECT_EQ(cnfPlusToCnfTseitin(LessOrEqual(Multiply(0, num(x)), 0), NewAuxFn{}), BooleanExpression{true});
}

TEST(ExprCnfPlusToCnf, ExactEncodings) {
    const std::vector<std::pair<BooleanExpression, std::string>> cases{
        // Split into x <= 1 (always true) and x >= 1.
        {Equal(num(x), 1), "(1) & (x)"},
        // Two clauses inside an OR: an auxiliary implies them.
        {Or(a, LessOrEqual(Add(num(x), num(y)), 0)), "((a) | (t0)) & (((~(t0)) | (~(y))) & ((~(t0)) | (~(x))))"},
    };
    for (const auto& [input, expected] : cases) {
        NamedAuxiliaries aux;
        EXPECT_EQ(text(cnfPlusToCnfTseitin(input, aux.fn())), expected);
    }
    // Every operation node is rebuilt, negations of variables included.
    const BooleanExpression clauses = And(Not(a), Or(Not(b), c));
    EXPECT_FALSE(sharesOperationNode(clauses, cnfPlusToCnfTseitin(clauses, NewAuxFn{})));
}

TEST(ExprCnfPlusToCnf, ShapeErrors) {
    EXPECT_EQ(errorOf([] { cnfPlusToCnfTseitin(Or(a, And(b, c)), NamedAuxiliaries().fn()); }),
              "Invalid operation ((a) | ((b) & (c)) is not a conjunction of clauses)");
    EXPECT_EQ(errorOf([] { cnfPlusToCnfTseitin(Not(Not(a)), NamedAuxiliaries().fn()); }),
              "Invalid operation (~(~(a)) is not a literal)");
    EXPECT_EQ(errorOf([] { cnfPlusToCnfTseitin(And(a, Xor(a, b)), NamedAuxiliaries().fn()); }),
              "Invalid operation ((a) ^ (b) is not a conjunction of clauses)");
}

TEST(ExprCnfPlusToCnf, ComparisonsAreEncodedInPlace) {
    const std::vector<BooleanExpression> cases{
        Equal(Add(num(x), num(y)), 1),
        Or(a, LessOrEqual(Add(num(x), num(y)), 0)),
        And(Or(Not(a), GreaterOrEqual(Add(Multiply(2, num(x)), Add(num(y), num(b))), 2)), Or(a, Equal(num(x), num(y)))),
        Or(LessThan(Add(num(x), num(y)), 1), Or(Not(b), GreaterThan(Add(num(a), Minus(num(b))), 0))),
    };
    for (const BooleanExpression& e : cases) {
        NamedAuxiliaries aux;
        const BooleanExpression cnf = cnfPlusToCnfTseitin(e, aux.fn());
        EXPECT_EQ(expression_kit::cnfAgreesWithEvaluate(e, cnf, {"a", "b", "x", "y"}), "");
    }
}

TEST(ExprModref, ExactGroups) {
    NamedAuxiliaries none;
    EXPECT_EQ(modref(a, none.fn()), a);
    EXPECT_EQ(modref(true, none.fn()), BooleanExpression{true});
    EXPECT_EQ(none.calls(), 0);

    const std::vector<std::pair<BooleanExpression, std::string>> cases{
        // x > 1 can never hold: its encoding is false, implied by t0 which must hold.
        {Not(LessOrEqual(num(x), 1)), "(t0) & ((~(t0)) | (0))"},
        {Or(LessOrEqual(num(x), 1), b), "((t0) | (b)) & ((~(t0)) | (1))"},
        {Not(Or(LessOrEqual(num(x), 1), b)), "((t0) & (~(b))) & ((~(t0)) | (0))"},
        // The summand's auxiliary t0 has weight 0 and occurs nowhere: no definition.
        {LessOrEqual(Multiply(0, num(And(a, b))), 0), "(t1) & ((~(t1)) | (1))"},
    };
    for (const auto& [input, expected] : cases) {
        NamedAuxiliaries aux;
        EXPECT_EQ(text(modref(input, aux.fn())), expected);
    }

    const BooleanExpression d = var("d");
    const std::vector<std::pair<BooleanExpression, std::string>> drawOrder{
        // At each node the right operand is named first: t0 = a & b (the
        // left operand of the sum), t1 = c | d (met later, inside the
        // product). 2 t1 + t0 <= 1 forces ~t1, so t1 gets c | d -> t1 only;
        // t0 occurs nowhere and gets no definition.
        {LessOrEqual(Add(num(And(a, b)), Multiply(2, num(Or(c, d)))), 1),
         "((t2) & ((~(t2)) | (~(t1)))) & (((~(d)) | (t1)) & ((~(c)) | (t1)))"},
        // The definition of t0 holds a comparison: the recursive call names it t2.
        {LessOrEqual(num(And(a, LessOrEqual(num(x), 0))), 0),
         "(((t1) & ((~(t1)) | (~(t0)))) & (((~(a)) | (t2)) | (t0))) & ((~(t2)) | (x))"},
        // t0 occurs both ways in the Tseitin definition of t1: an equivalence.
        {Or(And(LessOrEqual(num(x), 0), a), And(b, c)),
         "((((t1) | (c)) & ((t1) | (b))) & ((((~(t1)) | (a)) & ((~(t1)) | (t0))) & ((t1) | ((~(t0)) | (~(a)))))) & "
         "(((~(t0)) | (~(x))) & ((t0) | (x)))"},
    };
    for (const auto& [input, expected] : drawOrder) {
        NamedAuxiliaries named;
        const BooleanExpression cnf = modref(input, named.fn());
        EXPECT_EQ(text(cnf), expected);
        EXPECT_EQ(expression_kit::cnfAgreesWithEvaluate(input, cnf, {"a", "b", "c", "d", "x"}), "") << expected;
    }

    NamedAuxiliaries aux;
    const BooleanExpression sum = modref(LessOrEqual(Add(num(x), num(y)), 1), aux.fn());
    EXPECT_EQ(text(std::get<2>(sum)->lhs), "t0");
    EXPECT_EQ(expression_kit::cnfAgreesWithEvaluate(LessOrEqual(Add(num(x), num(y)), 1), sum, {"x", "y"}), "");

    NamedAuxiliaries two;
    const BooleanExpression eq = modref(Equal(num(x), num(y)), two.fn());
    EXPECT_GE(two.calls(), 2);
    // The skeleton group comes first.
    EXPECT_EQ(text(eq).rfind("(((t0) & (t1)) & (", 0), 0u) << text(eq);
    EXPECT_EQ(expression_kit::cnfAgreesWithEvaluate(Equal(num(x), num(y)), eq, {"x", "y"}), "");
}

TEST(ExprModref, SummandsGetAuxiliariesDefinedByPolarity) {
    NamedAuxiliaries aux;
    const BooleanExpression e = LessOrEqual(Add(num(And(a, b)), num(c)), 1);
    const BooleanExpression cnf = modref(e, aux.fn());
    // t0 names a & b (drawn first), t1 the comparison.
    EXPECT_TRUE(mentions(cnf, "t0"));
    EXPECT_TRUE(mentions(cnf, "t1"));
    EXPECT_EQ(expression_kit::cnfAgreesWithEvaluate(e, cnf, {"a", "b", "c"}), "");
    // t0 only occurs negatively in the encoding, so only a & b -> t0 is added.
    EXPECT_EQ(text(cnf).find("(~(t0)) | (a)"), std::string::npos);
}

TEST(ExprModref, Errors) {
    EXPECT_EQ(errorOf([] { modref(Xor(a, b), NamedAuxiliaries().fn()); }), "Invalid operation when converting to NNF+");
    // The XOR reaches the NNF step through the definition of its summand (b -> t0 here).
    EXPECT_EQ(errorOf([] { modref(LessOrEqual(Add(num(Xor(a, b)), 1), 1), NamedAuxiliaries().fn()); }),
              "Invalid operation (cannot apply de Morgan's Law to (a) ^ (b))");
    EXPECT_EQ(errorOf([] { modref(LessOrEqual(Multiply(num(x), num(y)), 1), NamedAuxiliaries().fn()); }),
              "Non linear operation ((x) * (y))");
    EXPECT_THROW(modref(LessOrEqual(num(x), 1), NewAuxFn{}), std::bad_function_call);
    EXPECT_EQ(errorOf([] { modref(LessOrEqual(num(x), 1), [] { return std::shared_ptr<const Bool>(); }); }),
              "The auxiliary variable generator returned no variable");
}

TEST(ExprModref, VariablePolarities) {
    const std::vector<BooleanExpression> groups{And(Or(a, Not(b)), c), Or(Not(c), true)};
    EXPECT_EQ(variablePolarities(groups, "a"), std::make_pair(true, false));
    EXPECT_EQ(variablePolarities(groups, "b"), std::make_pair(false, true));
    EXPECT_EQ(variablePolarities(groups, "c"), std::make_pair(true, true));
    EXPECT_EQ(variablePolarities(groups, "d"), std::make_pair(false, false));
    EXPECT_THROW(variablePolarities({LessOrEqual(1, 2)}, "a"), std::bad_variant_access);
}

// Results in CNF shape and positive comparisons take shortcuts; the exact
// output and its new nodes must not depend on them.
TEST(ExprModref, ShortcutsKeepExactResultsAndNewNodes) {
    const BooleanExpression e = And(LessOrEqual(Add(Add(num(x), num(y)), num(Not(c))), 1), Or(x, c));
    NamedAuxiliaries aux;
    const BooleanExpression cnf = modref(e, aux.fn());
    EXPECT_EQ(text(cnf),
              "((t0) & ((x) | (c))) & ((((~(t0)) | ((~(y)) | (c))) & ((~(t0)) | ((~(x)) | (c)))) & "
              "((~(t0)) | ((~(x)) | (~(y)))))");
    EXPECT_FALSE(sharesOperationNode(e, cnf));

    auto pool = std::make_shared<DimacsVariablePool>();
    Korvanel::CnfFormula formula;
    add_to_container(e, [](const BooleanExpression& v) { return modref(v, NamedAuxiliaries().fn()); }, formula, pool);
    const std::vector<Korvanel::Clause> expected{{1}, {2, 3}, {-1, -4, 3}, {-1, -2, 3}, {-1, -2, -4}};
    EXPECT_EQ(formula.clauses(), expected);

    const BooleanExpression clauses = And(Or(a, Not(b)), And(Not(c), true));
    const BooleanExpression copy = nnfPlusToCnfPlusTseitin(clauses, NamedAuxiliaries().fn());
    EXPECT_EQ(text(copy), text(clauses));
    EXPECT_FALSE(sharesOperationNode(clauses, copy));
    const BooleanExpression distributed = nnfPlusToCnfPlusTseitin(Or(Not(a), clauses), NamedAuxiliaries().fn());
    EXPECT_EQ(text(distributed), "(((~(a)) | (1)) & ((~(a)) | (~(c)))) & ((~(a)) | ((a) | (~(b))))");
    EXPECT_FALSE(sharesOperationNode(clauses, distributed));
}
