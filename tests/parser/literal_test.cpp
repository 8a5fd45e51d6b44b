// Integer literals at the ends of the signed 32-bit range and beyond: every
// constant that printing writes reads back to its value, and every literal
// beyond the range is read whole and refused by name, whatever its length
// and sign.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "expressions/evaluation.hpp"
#include "expressions/nodes.hpp"
#include "expressions/printing.hpp"
#include "parser/grammar.hpp"
#include "parser/parse.hpp"
#include "reference_grammar.hpp"

namespace {

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

std::string refusal(const std::string& literal) {
    return "Integer literal " + literal + " does not fit in a signed 32-bit integer";
}

// What parse (or parse_int_expression) makes of a text: the printed result
// or "! " and the message.
std::string parsed(bool integer, const std::string& text) {
    try {
        return integer ? toString(parse_int_expression(text)) : toString(parse(text));
    } catch (const std::runtime_error& error) {
        return std::string("! ") + error.what();
    }
}

// The grammar reads the text where the plain reading of the grammar does.
void expectReferenceReading(bool integer, const std::string& text) {
    parser::FlatTree tree(text);
    parser::Match const match = integer ? parser::readIntExpression(text, tree) : parser::readExpression(text, tree);
    auto const expected = integer ? referenceIntExpression(text) : referenceExpression(text);
    ASSERT_EQ(match.matched, expected.has_value()) << "'" << text << "'";
    if (expected) EXPECT_EQ(match.end, expected->end) << "'" << text << "'";
}

TEST(ParserLiterals, PrintedConstantsReadBackToTheirValues) {
    auto const x = Bool::create("x");
    IntegerExpression const term(BooleanExpression{x});
    for (std::int32_t const c : {kMin, kMin + 1, -1, 0, 1, kMax - 1, kMax}) {
        IntegerExpression const k(c);
        // integer terms whose printed text the grammar reads whole
        std::vector<IntegerExpression> const terms = {k,
                                                      Minus(k),
                                                      Add(k, term),
                                                      Add(term, k),
                                                      Multiply(k, term),
                                                      Multiply(term, Minus(k)),
                                                      Multiply(Minus(Minus(k)), Add(k, term))};
        for (const IntegerExpression& e : terms) {
            std::string const text = toString(e);
            IntegerExpression const read = parse_int_expression(text);
            for (bool const value : {false, true}) {
                std::map<std::string, bool> const assignment{{"x", value}};
                EXPECT_EQ(evaluateInteger(read, assignment), evaluateInteger(e, assignment)) << text;
            }
        }
        for (const BooleanExpression& e : {LessOrEqual(term, k), LessThan(k, term), GreaterOrEqual(Add(k, term), k),
                                           Equal(Multiply(k, term), Minus(k))}) {
            std::string const text = toString(e);
            BooleanExpression const read = parse(text);
            for (bool const value : {false, true})
                EXPECT_EQ(evaluate(read, {{"x", value}}), evaluate(e, {{"x", value}})) << text;
        }
    }
    // the most negative constant is read as the constant itself
    EXPECT_EQ(toString(parse_int_expression("-2147483648")), "-2147483648");
    EXPECT_EQ(toString(parse("(x) <= (-2147483648)")), "(x) <= (-2147483648)");
}

struct LiteralCase {
    bool integer;
    std::string text;
    std::string result;  // printed, or "! " and the message
};

void PrintTo(const LiteralCase& c, std::ostream* os) { *os << '\'' << c.text << '\''; }

class Literal : public ::testing::TestWithParam<LiteralCase> {};

TEST_P(Literal, ReadsAsTheGrammarDoesAndGives) {
    const LiteralCase& c = GetParam();
    expectReferenceReading(c.integer, c.text);
    EXPECT_EQ(parsed(c.integer, c.text), c.result);
}

// A run of '-' right before the digits signs them: an odd run over
// 2147483648 gives the constant -2147483648, under one minus fewer. A minus
// in front of a group is no part of the literal.
INSTANTIATE_TEST_SUITE_P(
    Parser, Literal,
    ::testing::Values(
        LiteralCase{true, "-2147483648", "-2147483648"}, LiteralCase{true, "- 2147483648", "-2147483648"},
        LiteralCase{true, "-\t002147483648", "-2147483648"}, LiteralCase{true, "---2147483648", "-(-(-2147483648))"},
        LiteralCase{true, "-(-2147483648)", "-(-2147483648)"}, LiteralCase{true, "2147483647", "2147483647"},
        LiteralCase{true, "-2147483647", "-(2147483647)"}, LiteralCase{true, "x + -2147483648", "(x) + (-2147483648)"},
        LiteralCase{true, "2147483647 + 2 * -2147483648", "(2147483647) + ((2) * (-2147483648))"},
        LiteralCase{true, "x * -2147483648 * 2147483647", "(x) * ((-2147483648) * (2147483647))"},
        LiteralCase{false, "x <= -2147483648", "(x) <= (-2147483648)"},
        LiteralCase{false, "-2147483648 < x", "(-2147483648) < (x)"},
        LiteralCase{false, "x <-2147483648", "(x) < (-2147483648)"},
        LiteralCase{false, "(-2147483648 >= x) & (2147483647 > y)", "((-2147483648) >= (x)) & ((2147483647) > (y))"},
        // beyond the range with the run's sign
        LiteralCase{true, "2147483648", "! " + refusal("2147483648")},
        LiteralCase{true, "--2147483648", "! " + refusal("2147483648")},
        LiteralCase{true, "-(2147483648)", "! " + refusal("2147483648")},
        LiteralCase{true, "-(-(2147483648))", "! " + refusal("2147483648")},
        LiteralCase{true, "-2147483649", "! " + refusal("-2147483649")},
        LiteralCase{false, "x <= 2147483648", "! " + refusal("2147483648")},
        LiteralCase{false, "x <= 4294967295", "! " + refusal("4294967295")},
        LiteralCase{false, "x <= 4294967296", "! " + refusal("4294967296")},
        LiteralCase{false, "x <- 4294967296", "! " + refusal("-4294967296")},
        LiteralCase{true, "0004294967296", "! " + refusal("4294967296")},
        // the first literal beyond the range is the one named
        LiteralCase{false, "2147483648 + x <= -9999999999", "! " + refusal("2147483648")},
        // a text not read whole is refused for that first
        LiteralCase{false, "x <= 4294967296 y", "! Partial parse (pending \"y\")"},
        LiteralCase{false, "x <= 4294967296 - 1", "! Partial parse (pending \"- 1\")"},
        LiteralCase{false, "4294967296", "! failed to parse"}));

// Literals beyond the range, of many lengths, after runs of '-' and in
// several positions: each is read whole and refused with its own name.
TEST(ParserLiterals, EveryLiteralBeyondTheRangeIsRefusedByName) {
    std::vector<std::string> literals = {"2147483649",           "4294967295",           "4294967296",
                                         "9999999999",           "18446744073709551615", "18446744073709551616",
                                         "99999999999999999999", std::string(40, '7'),   "1" + std::string(999, '0')};
    for (std::size_t digits = 11; digits <= 19; ++digits) literals.push_back("1" + std::string(digits - 1, '0'));
    struct Position {
        bool integer;
        std::string before;
        std::string after;
    };
    const std::vector<Position> positions = {
        {true, "", ""},          {true, "x + ", ""},      {true, "2 * ", " + x"},
        {false, "x <= ", ""},    {false, "", " > x"},     {false, "(", " * x == 0) | y"},
        {false, "y & (x + ", " >= 1)"}};
    for (const std::string& literal : literals) {
        for (int minuses = 0; minuses <= 3; ++minuses) {
            for (const Position& position : positions) {
                std::string const run(static_cast<std::size_t>(minuses), '-');
                std::string const name = (minuses % 2 == 1 ? "-" : "") + literal;
                for (std::string const written : {literal, "000" + literal}) {
                    std::string const text = position.before + run + written + position.after;
                    expectReferenceReading(position.integer, text);
                    EXPECT_EQ(parsed(position.integer, text), "! " + refusal(name)) << text;
                }
            }
        }
    }
}

}  // namespace
