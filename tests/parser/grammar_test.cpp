// What the grammar reads (syntax trees and the unread rest), before conversion.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "parser/grammar.hpp"
#include "syntax_tree_printer.hpp"

namespace {

// One table row: the text, the expected printed tree and the unread rest.
struct GrammarCase {
    std::string text;
    std::string tree;  // "" when nothing matches
    std::string rest;  // text left behind the match
};

// Lets gtest name a failing row by its text instead of a dump of the struct.
void PrintTo(const GrammarCase& c, std::ostream* os) { *os << '\'' << c.text << '\''; }

template <typename Tree, typename MatchFn>
void expectReads(const GrammarCase& c, MatchFn match) {
    // Each row gets its own string pool, so names interned for one row do not carry over to the
    // next.
    auto pool = std::make_shared<parser::ast::StringPool>();
    Tree tree;
    parser::Match const result = match(c.text, pool, tree);
    // When nothing should match, only the flag is checked; the tree and the end offset are not
    // compared.
    if (c.tree.empty()) {
        EXPECT_FALSE(result.matched);
        return;
    }
    ASSERT_TRUE(result.matched);
    EXPECT_EQ(printTree(tree), c.tree);
    // end is an offset into the text, so the substring from it is exactly what the grammar left
    // unread.
    EXPECT_EQ(c.text.substr(result.end), c.rest);
}

class BooleanGrammar : public ::testing::TestWithParam<GrammarCase> {};

TEST_P(BooleanGrammar, Reads) {
    expectReads<parser::ast::boolean::Expression>(GetParam(), parser::matchExpression);
}

// Read from the rows: & binds tighter than ^, ^ tighter than |, and | tighter than -> or <->. A
// run of one operator becomes one node (a -> b -> c is IF[a, b, c]), but -> and <-> do not chain
// with each other. A comparison joins & only when grouped, and "<-" reads as < followed by a
// minus. Whitespace is only bytes 9 to 13 and 32, and a byte above 127 ends an identifier.
INSTANTIATE_TEST_SUITE_P(
    Parser, BooleanGrammar,
    ::testing::Values(
        // flat chains, groups, precedence
        GrammarCase{"a & b & c", "AND[a, b, c]", ""}, GrammarCase{"a & (b & c)", "AND[a, AND[b, c]]", ""},
        GrammarCase{"(a)", "a", ""}, GrammarCase{"( a )", "a", ""},
        GrammarCase{"a | b & c", "OR[a, AND[b, c]]", ""}, GrammarCase{"a & b | c", "OR[AND[a, b], c]", ""},
        GrammarCase{"a ^ b & c | d", "OR[XOR[a, AND[b, c]], d]", ""},
        GrammarCase{"a | b -> c", "IF[OR[a, b], c]", ""}, GrammarCase{"a & b ^ c", "XOR[AND[a, b], c]", ""},
        GrammarCase{"a -> b -> c", "IF[a, b, c]", ""}, GrammarCase{"a <-> b <-> c", "IFF[a, b, c]", ""},
        // negation
        GrammarCase{"~a & b", "AND[NOT a, b]", ""}, GrammarCase{"~a | b", "OR[NOT a, b]", ""},
        GrammarCase{"~a -> b", "IF[NOT a, b]", ""}, GrammarCase{"~~a", "NOT NOT a", ""},
        GrammarCase{"~(a | b)", "NOT OR[a, b]", ""}, GrammarCase{"(~a & b) | c", "OR[AND[NOT a, b], c]", ""},
        GrammarCase{"a | b & ~c", "OR[a, AND[b, NOT c]]", ""},
        // operands cut short by an earlier alternative
        GrammarCase{"~a & b | c", "AND[NOT a, b]", " | c"},
        GrammarCase{"a & b ^ c | d", "XOR[AND[a, b], c]", " | d"},
        GrammarCase{"a | ~b & c", "OR[a, NOT b]", " & c"}, GrammarCase{"a -> b <-> c", "IF[a, b]", " <-> c"},
        // comparisons
        GrammarCase{"x + y >= 2", "GE[ADD[{x}, {y}], 2]", ""}, GrammarCase{"a > b", "GT[{a}, {b}]", ""},
        GrammarCase{"a >= b", "GE[{a}, {b}]", ""}, GrammarCase{"a == b", "EQ[{a}, {b}]", ""},
        GrammarCase{"a <= b", "LE[{a}, {b}]", ""}, GrammarCase{"a < b", "LT[{a}, {b}]", ""},
        GrammarCase{"x >= 1 & y", "GE[{x}, 1]", " & y"},
        GrammarCase{"(x >= 1) & y", "AND[GE[{x}, 1], y]", ""}, GrammarCase{"~(x < 2)", "NOT LT[{x}, 2]", ""},
        GrammarCase{"(a & b) >= 1", "AND[a, b]", " >= 1"}, GrammarCase{"(a + b) >= 1", "", ""},
        GrammarCase{"(2 + a) >= 1", "GE[ADD[2, {a}], 1]", ""}, GrammarCase{"(a) >= 1", "GE[{a}, 1]", ""},
        GrammarCase{"a <- b", "LT[{a}, MINUS {b}]", ""}, GrammarCase{"a <-> b", "IFF[a, b]", ""},
        // no such operators
        GrammarCase{"a < = b", "a", " < = b"}, GrammarCase{"a - > b", "a", " - > b"},
        GrammarCase{"a = b", "a", " = b"}, GrammarCase{"a && b", "a", " && b"}, GrammarCase{"a || b", "a", " || b"},
        // identifiers
        GrammarCase{"true", "true", ""}, GrammarCase{"a_1", "a_1", ""}, GrammarCase{"B2c", "B2c", ""},
        GrammarCase{"a b", "a", " b"}, GrammarCase{"1", "", ""}, GrammarCase{"_a", "", ""},
        GrammarCase{"1a", "", ""}, GrammarCase{"", "", ""}, GrammarCase{" \t\n", "", ""},
        // whitespace: ASCII 9-13 and 32 only, never inside an operator
        GrammarCase{"\ta\n&\rb\v|\fc", "OR[AND[a, b], c]", ""}, GrammarCase{"a\x85", "a", "\x85"},
        GrammarCase{"\xa0" "a", "", ""}, GrammarCase{"caf\xc3\xa9", "caf", "\xc3\xa9"}));

class IntegerGrammar : public ::testing::TestWithParam<GrammarCase> {};

TEST_P(IntegerGrammar, Reads) {
    expectReads<parser::ast::integer::Expression>(GetParam(), parser::matchIntExpression);
}

// Integer rows: leading zeros are dropped and 4294967295 is still read, since no 32-bit range
// applies at this stage. A leading minus becomes a MINUS node, there is no binary minus, and *
// binds tighter than +. A parenthesised sum starting with a variable is not read as an integer
// group, while one starting with a number is, and a boolean group becomes a braced operand.
INSTANTIATE_TEST_SUITE_P(
    Parser, IntegerGrammar,
    ::testing::Values(
        GrammarCase{"5", "5", ""}, GrammarCase{"007", "7", ""}, GrammarCase{"4294967295", "4294967295", ""},
        GrammarCase{"000000000004294967295", "4294967295", ""},
        GrammarCase{"-5", "MINUS 5", ""}, GrammarCase{"--a", "MINUS MINUS {a}", ""},
        GrammarCase{"- 5", "MINUS 5", ""}, GrammarCase{"a + b + c", "ADD[{a}, {b}, {c}]", ""},
        GrammarCase{"a * b * c", "MUL[{a}, {b}, {c}]", ""},
        GrammarCase{"a * b + c * d", "ADD[MUL[{a}, {b}], MUL[{c}, {d}]]", ""},
        GrammarCase{"2 * -a", "MUL[2, MINUS {a}]", ""}, GrammarCase{"-a + b", "ADD[MINUS {a}, {b}]", ""},
        GrammarCase{"a - b", "{a}", " - b"}, GrammarCase{"a + -b", "ADD[{a}, MINUS {b}]", ""},
        GrammarCase{"-a * b + c", "MUL[MINUS {a}, {b}]", " + c"},
        GrammarCase{"c + -a * b", "ADD[{c}, MINUS {a}]", " * b"},
        GrammarCase{"(-a * b) + c", "ADD[MUL[MINUS {a}, {b}], {c}]", ""},
        GrammarCase{"(a + b) * 2", "", ""}, GrammarCase{"(a + b)", "", ""},
        GrammarCase{"(2 + a) * 2", "MUL[ADD[2, {a}], 2]", ""}, GrammarCase{"(a) * 2", "MUL[{a}, 2]", ""},
        GrammarCase{"a * (2 + c)", "MUL[{a}, ADD[2, {c}]]", ""}, GrammarCase{"a * (c + 2)", "{a}", " * (c + 2)"},
        GrammarCase{"((a & b)) + 1", "ADD[{AND[a, b]}, 1]", ""},
        GrammarCase{"(2 >= 1) + a", "ADD[{GE[2, 1]}, {a}]", ""}, GrammarCase{"(~a) + 1", "ADD[{NOT a}, 1]", ""},
        GrammarCase{"a+", "{a}", "+"}, GrammarCase{"2a", "2", "a"}, GrammarCase{"2*a+b", "ADD[MUL[2, {a}], {b}]", ""},
        GrammarCase{"\t1\n+\r2", "ADD[1, 2]", ""}, GrammarCase{"\x80" "1", "", ""}));

TEST(ParserSyntaxTree, DefaultsHoldNil) {
    // A default-constructed tree of either kind holds the NIL alternative.
    EXPECT_EQ(parser::ast::boolean::Expression().which(), parser::ast::boolean::index::NIL);
    EXPECT_EQ(parser::ast::integer::Expression().which(), parser::ast::integer::index::NIL);
}

TEST(ParserSyntaxTree, CopyIsDeep) {
    auto pool = std::make_shared<parser::ast::StringPool>();
    parser::ast::boolean::Expression tree;
    ASSERT_TRUE(parser::matchExpression("a & b & c", pool, tree).matched);
    // Copying must duplicate the nodes behind Forward: changing the copy's operator and one
    // operand leaves the original as it was parsed.
    parser::ast::boolean::Expression copy = tree;
    // boost::get throws unless the root is an n-ary operation, so this line also checks the root's
    // kind.
    auto& chain = boost::get<parser::ast::Forward<parser::ast::boolean::NAryOperation>>(copy).get();
    chain.operands[1] = parser::ast::boolean::Expression();
    chain.op = parser::ast::boolean::code::OR;
    EXPECT_EQ(printTree(tree), "AND[a, b, c]");
    EXPECT_EQ(printTree(copy), "OR[a, NIL, c]");
}

TEST(ParserSyntaxTree, VariablesShareThePooledNameAndKeepThePoolAlive) {
    auto pool = std::make_shared<parser::ast::StringPool>();
    parser::ast::boolean::Expression tree;
    ASSERT_TRUE(parser::matchExpression("ab & ab & c", pool, tree).matched);
    // "ab" appears twice but is stored once, so the pool holds two strings.
    EXPECT_EQ(pool->strings.size(), 2u);
    // Dropping the test's own handle leaves the tree's variables as the pool's only holders.
    pool.reset();
    const auto& operands = boost::get<parser::ast::Forward<parser::ast::boolean::NAryOperation>>(tree).get().operands;
    const auto& first = boost::get<parser::ast::Forward<parser::ast::boolean::Variable>>(operands[0]).get();
    const auto& second = boost::get<parser::ast::Forward<parser::ast::boolean::Variable>>(operands[1]).get();
    // Both occurrences point at the same pooled characters, and they still read "ab" after the
    // reset, so the variables keep the pool alive.
    EXPECT_EQ(first.name.data(), second.name.data());
    EXPECT_EQ(first.pool, second.pool);
    EXPECT_EQ(first.name, "ab");
}

}  // namespace
