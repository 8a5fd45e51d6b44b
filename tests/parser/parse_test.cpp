// The parse entry points: printed results, refusal messages, node sharing.
#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "expressions/nodes.hpp"
#include "expressions/printing.hpp"
#include "node_sharing.hpp"
#include "parser/ast_to_expression.hpp"
#include "parser/parse.hpp"

namespace {

// One printing case: the text handed to the parser and the exact string toString must give for the
// result.
struct PrintCase {
    std::string text;
    std::string printed;
};

// Found by gtest through argument-dependent lookup, so a failing case is shown as its quoted input
// text.
void PrintTo(const PrintCase& c, std::ostream* os) { *os << '\'' << c.text << '\''; }

class ParseBoolean : public ::testing::TestWithParam<PrintCase> {};

TEST_P(ParseBoolean, Prints) { EXPECT_EQ(toString(parse(GetParam().text)), GetParam().printed); }

// The cases pin the grouping. Chains of one operator nest to the right, & binds tighter than ^ and
// ^ tighter than |, surrounding whitespace is dropped, leading zeros vanish from literals, and "a
// <- b" is read as a < -b.
INSTANTIATE_TEST_SUITE_P(
    Parser, ParseBoolean,
    ::testing::Values(
        PrintCase{"a", "a"}, PrintCase{" \t\na \r\n", "a"}, PrintCase{"true", "true"},
        PrintCase{"a & b & c", "(a) & ((b) & (c))"}, PrintCase{"a | b | c | d", "(a) | ((b) | ((c) | (d)))"},
        PrintCase{"a ^ b ^ c", "(a) ^ ((b) ^ (c))"}, PrintCase{"a -> b -> c", "(a) -> ((b) -> (c))"},
        PrintCase{"a <-> b <-> c", "(a) <-> ((b) <-> (c))"}, PrintCase{"~~a", "~(~(a))"},
        PrintCase{"a ^ b & c | d", "((a) ^ ((b) & (c))) | (d)"}, PrintCase{"a | b -> c", "((a) | (b)) -> (c)"},
        PrintCase{"~a & b", "(~(a)) & (b)"}, PrintCase{"~(a | b) <-> c", "(~((a) | (b))) <-> (c)"},
        PrintCase{"a > b", "(a) > (b)"}, PrintCase{"a >= b", "(a) >= (b)"}, PrintCase{"a == b", "(a) == (b)"},
        PrintCase{"a <= b", "(a) <= (b)"}, PrintCase{"a < b", "(a) < (b)"}, PrintCase{"2 < a", "(2) < (a)"},
        PrintCase{"x + y >= 2", "((x) + (y)) >= (2)"}, PrintCase{"-a >= 1", "(-(a)) >= (1)"},
        PrintCase{"a <- b", "(a) < (-(b))"}, PrintCase{"2*a+b*-3==007", "(((2) * (a)) + ((b) * (-(3)))) == (7)"},
        PrintCase{"(x >= 1) & ~(y < 2)", "((x) >= (1)) & (~((y) < (2)))"},
        PrintCase{"((a & b)) + 1 > 0", "(((a) & (b)) + (1)) > (0)"},
        PrintCase{"2147483647 >= x", "(2147483647) >= (x)"},
        PrintCase{"(((((a)) & (b)) & (c)) & (d)) & (e)", "((((a) & (b)) & (c)) & (d)) & (e)"}));

class ParseInteger : public ::testing::TestWithParam<PrintCase> {};

// Same check through the integer entry point; the last cases take a negation and a comparison in
// as operands once they are parenthesised.
TEST_P(ParseInteger, Prints) { EXPECT_EQ(toString(parse_int_expression(GetParam().text)), GetParam().printed); }

INSTANTIATE_TEST_SUITE_P(
    Parser, ParseInteger,
    ::testing::Values(PrintCase{"5", "5"}, PrintCase{"007", "7"}, PrintCase{"-5", "-(5)"},
                      PrintCase{"--a", "-(-(a))"}, PrintCase{"1 + 2 + 3", "(1) + ((2) + (3))"},
                      PrintCase{"2 * 3", "(2) * (3)"}, PrintCase{"a * b + c * d", "((a) * (b)) + ((c) * (d))"},
                      PrintCase{"a + -b", "(a) + (-(b))"}, PrintCase{"(-a * b) + c", "((-(a)) * (b)) + (c)"},
                      PrintCase{"(2 + a) * 2", "((2) + (a)) * (2)"}, PrintCase{"(~a) + 1", "(~(a)) + (1)"},
                      PrintCase{"(2 >= 1) + a", "((2) >= (1)) + (a)"}, PrintCase{"\t1\n+\r2 ", "(1) + (2)"}));

// A text that must be refused. integer picks parse_int_expression over parse, and message is the
// exact what() text expected.
struct RefusedCase {
    bool integer;
    std::string text;
    std::string message;
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << '\'' << c.text << '\''; }

class Refused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(Refused, WithMessage) {
    const RefusedCase& c = GetParam();
    try {
        if (c.integer)
            parse_int_expression(c.text);
        else
            parse(c.text);
        FAIL() << "accepted";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), c.message);
    }
}

// Message for a text whose leading part is read but not all of it. The cases drop the whitespace
// before the rest and keep the whitespace after it, so "a & b  x  " leaves "x  ".
std::string pending(const std::string& rest) { return "Partial parse (pending \"" + rest + "\")"; }

// Texts with no readable start fail outright, like "-a" or "1" for the Boolean entry. Texts that
// start well stop at the first token no rule takes further, like the "<->" after an implication
// chain.
INSTANTIATE_TEST_SUITE_P(
    Parser, Refused,
    ::testing::Values(
        RefusedCase{false, "", "failed to parse"}, RefusedCase{false, " \t\n ", "failed to parse"},
        RefusedCase{false, "-a", "failed to parse"}, RefusedCase{false, "1", "failed to parse"},
        RefusedCase{false, "(a + b) >= 1", "failed to parse"}, RefusedCase{false, "\xe9t\xe9", "failed to parse"},
        RefusedCase{false, "a b", pending("b")}, RefusedCase{false, "a & b  x  ", pending("x  ")},
        RefusedCase{false, "~a & b | c", pending("| c")}, RefusedCase{false, "a -> b <-> c", pending("<-> c")},
        RefusedCase{false, "x >= 1 & y", pending("& y")}, RefusedCase{false, "a && b", pending("&& b")},
        RefusedCase{false, "a \"q\"", pending("\"q\"")}, RefusedCase{false, "caf\xc3\xa9", pending("\xc3\xa9")},
        RefusedCase{true, "a - b", pending("- b")}, RefusedCase{true, "c + -a * b", pending("* b")},
        RefusedCase{true, "(a + b)", "failed to parse"}));

TEST(ParserParse, SharesOneBoolPerNameOutsideIntegerTerms) {
    // std::get throws std::bad_variant_access if the top node is not a conjunction, so a wrong
    // shape ends the test with an exception rather than a failed comparison.
    auto const conjunction = std::get<std::shared_ptr<const BinaryOperation>>(parse("a & a"));
    // Comparing the shared pointers checks that both sides are one object, not two equal ones.
    EXPECT_EQ(std::get<0>(conjunction->lhs), std::get<0>(conjunction->rhs));

    // a & (a + a >= 1): each integer term is converted on its own
    auto const mixed = std::get<std::shared_ptr<const BinaryOperation>>(parse("a & (a + a >= 1)"));
    auto const comparison = std::get<std::shared_ptr<const PseudoBooleanOperation>>(mixed->rhs);
    auto const sum = std::get<std::shared_ptr<const BinaryIntegerOperation>>(comparison->lhs);
    auto const outer = std::get<0>(mixed->lhs);
    auto const left = std::get<0>(std::get<BooleanExpression>(sum->lhs));
    auto const right = std::get<0>(std::get<BooleanExpression>(sum->rhs));
    EXPECT_NE(outer, left);
    EXPECT_NE(left, right);
    EXPECT_EQ(left->name, "a");
    EXPECT_EQ(right->name, "a");

    // Separate calls build separate nodes even for the same name, so sharing does not reach across
    // parses.
    EXPECT_NE(std::get<0>(parse("a")), std::get<0>(parse("a")));
}

// Thousands of names: each keeps its own node, found again far from its
// first occurrence, and a Boolean term inside a comparison has its own.
TEST(ParserParse, ManyNamesKeepTheirNodes) {
    // A small version of the check: with kNames 2 the text is "n0 & n1 & n1 & n0 & (((n0 & n1)) +
    // 1 >= 1) & n0" and the expected string is "0 1 1 0 2 3 0 ".
    constexpr int kNames = 3000;
    std::string names;
    std::string expected;
    for (int i = 0; i < kNames; ++i) {
        names += (i == 0 ? "n" : " & n") + std::to_string(i);
        expected += std::to_string(i) + ' ';
    }
    std::string text = names;
    // The second run repeats every name in reverse, so its numbers are those of the first run
    // reversed.
    for (int i = kNames; i-- > 0;) {
        text += " & n" + std::to_string(i);
        expected += std::to_string(i) + ' ';
    }
    // The names inside the comparison get fresh numbers from kNames onward, and the final n0 gets
    // 0 again, the node of the first run.
    text += " & (((" + names + ")) + 1 >= 1) & n0";
    for (int i = 0; i < kNames; ++i) expected += std::to_string(kNames + i) + ' ';
    expected += "0 ";
    BooleanExpression const read = parse(text);
    EXPECT_EQ(sharing(read), expected);
    EXPECT_EQ(toString(read).substr(0, 16), "(n0) & ((n1) & (");
}

TEST(ParserParse, ThreadsParseAtOnce) {
    std::string text = "x0";
    // Builds x0 | (x1 & y) | (x2 & y) | (~x3 & y) | ..., with every third name negated and 1999
    // parenthesised disjuncts after x0.
    for (int i = 1; i < 2000; ++i) text += (i % 3 == 0 ? " | (~x" : " | (x") + std::to_string(i) + " & y)";
    // Printed on this thread before any worker starts, as the value each worker must reproduce.
    std::string const expected = toString(parse(text));
    std::vector<std::string> printed(4);
    std::vector<std::thread> threads;
    // Each thread runs five parses and writes only its own element of printed, so after the joins
    // each element holds that thread's last result.
    for (auto& result : printed)
        threads.emplace_back([&text, &result] {
            for (int round = 0; round < 5; ++round) result = toString(parse(text));
        });
    for (auto& thread : threads) thread.join();
    for (const auto& result : printed) EXPECT_EQ(result, expected);
}

TEST(ParserParseFile, IsNotImplemented) {
    // A path that exists on Linux, so an existing file and a missing one must both give the same
    // refusal.
    char const* const existing = "/proc/self/status";
    for (std::string path : {std::string(existing), std::string("/no/such/file")}) {
        try {
            parse_file(path);
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "Not implemented yet");
            // Skips the failure below; a call that returns normally for either path fails the
            // test.
            continue;
        }
        ADD_FAILURE() << "returned for " << path;
    }
}

// Trees that the grammar never builds are refused by the conversion.
TEST(ParserConversion, RefusesMalformedTrees) {
    namespace bast = parser::ast::boolean;
    namespace iast = parser::ast::integer;
    // Calls convert on tree and requires a std::runtime_error whose what() is exactly message; a
    // normal return is recorded as a failure.
    auto expectError = [](auto convert, auto tree, const char* message) {
        try {
            convert(tree);
            ADD_FAILURE() << "accepted, expected " << message;
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), message);
        }
    };
    auto boolean = [](bast::Expression tree) { return booleanAstToExpression(std::move(tree)); };
    auto integer = [](iast::Expression tree) { return integerAstToExpression(std::move(tree)); };

    expectError(boolean, bast::Expression(), "Failed parsing");
    expectError(integer, iast::Expression(), "Failed parsing");
    expectError(boolean, bast::Expression(bast::UnaryOperation{3, {}}), "Unsupported operation");
    // Each of these chain codes is refused with the same message, and no operands are needed to
    // reach the check.
    for (std::int32_t op : {2, -1, 6})
        expectError(boolean, bast::Expression(bast::NAryOperation{op, {}}), "Unsupported operation");
    expectError(boolean, bast::Expression(bast::PseudoBooleanOperation{5, 1u, 2u}), "unreachable");
    expectError(integer, iast::Expression(iast::UnaryOperation{0, 1u}), "Unsupported operation");
    expectError(integer, iast::Expression(iast::NAryOperation{2, {1u, 2u}}), "Unsupported operation");

    // which check comes first: Boolean codes before the operands, integer
    // chains and comparisons after them
    bast::Expression const nil;
    expectError(boolean, bast::Expression(bast::UnaryOperation{3, nil}), "Unsupported operation");
    expectError(boolean, bast::Expression(bast::NAryOperation{6, {nil, nil}}), "Unsupported operation");
    // The empty left operand is reported instead of the "unreachable" that code 5 gave above, so
    // comparison operands are converted first.
    expectError(boolean, bast::Expression(bast::PseudoBooleanOperation{5, iast::Expression(), 1u}), "Failed parsing");
    // Integer negation, in contrast, reports its code before it looks at the empty operand.
    expectError(integer, iast::Expression(iast::UnaryOperation{0, iast::Expression()}), "Unsupported operation");
    // Code 2 with two operands gave "Unsupported operation" above, but here the empty operand is
    // reported, so integer chains convert their operands first.
    expectError(integer, iast::Expression(iast::NAryOperation{2, {1u, iast::Expression()}}), "Failed parsing");
}

}  // namespace
