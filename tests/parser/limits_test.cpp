// Nesting depth, long chains and texts that a backtracking parser without
// memoisation would take exponential time over.
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>

#include "expressions/evaluation.hpp"
#include "expressions/printing.hpp"
#include "parser/nesting_limit.hpp"
#include "parser/parse.hpp"
#include "stack_thread.hpp"

namespace {

std::string repeat(const std::string& unit, std::size_t times) {
    std::string text;
    text.reserve(unit.size() * times);
    for (std::size_t i = 0; i < times; ++i) text += unit;
    return text;
}

constexpr std::size_t kLimit = parser::kMaxNestingDepth;

// Text deeper than the limit is refused for its depth; text within it that
// the calling thread's stack cannot hold, for the stack.
enum class Refusal { Depth, Stack };

void expectTooDeep(bool integer, const std::string& text, Refusal refusal = Refusal::Depth) {
    try {
        if (integer)
            parse_int_expression(text);
        else
            parse(text);
        ADD_FAILURE() << "accepted text of " << text.size() << " bytes";
    } catch (const std::runtime_error& error) {
        const std::string message = error.what();
        EXPECT_NE(message.find("nested too deeply"), std::string::npos) << message;
        const bool blamesStack = message.find("stack") != std::string::npos;
        const bool namesLimit = message.find("more than 1000 levels") != std::string::npos;
        EXPECT_EQ(blamesStack, refusal == Refusal::Stack) << message;
        EXPECT_EQ(namesLimit, refusal == Refusal::Depth) << message;
    }
}

// On a stack large enough for unoptimised builds too.
TEST(ParserNesting, UpToTheLimitIsRead) {
    runWithStack(std::size_t{64} << 20, [] {
        std::map<std::string, bool> const assignment{{"a", true}, {"b", false}};
        EXPECT_EQ(toString(parse(repeat("(", kLimit) + "a" + repeat(")", kLimit))), "a");
        // arrows hold no minus
        EXPECT_EQ(toString(parse(repeat("(", kLimit) + "a -> b" + repeat(")", kLimit))), "(a) -> (b)");
        EXPECT_EQ(toString(parse(repeat("(", kLimit) + "a <-> b" + repeat(")", kLimit))), "(a) <-> (b)");
        EXPECT_TRUE(evaluate(parse(repeat("~", kLimit - 1) + "~a | b"), assignment));
        EXPECT_EQ(evaluateInteger(parse_int_expression(repeat("-", kLimit) + "a"), assignment), 1);
        // a negated group: each level adds two
        std::string const mixed = repeat("~(", kLimit / 2) + "a & b" + repeat(")", kLimit / 2);
        EXPECT_FALSE(evaluate(parse(mixed), assignment));
    });
}

TEST(ParserNesting, SmallStackGetsTheErrorInsteadOfOverflowing) {
    runWithStack(std::size_t{128} << 10, [] {
        expectTooDeep(false, repeat("(", kLimit) + "a" + repeat(")", kLimit), Refusal::Stack);
        expectTooDeep(true, repeat("-(", kLimit / 2) + "a" + repeat(")", kLimit / 2), Refusal::Stack);
        EXPECT_NO_THROW(parse(repeat("(", 100) + "a" + repeat(")", 100)));
        // deeper than the limit: refused for the depth before reading, whatever the stack
        expectTooDeep(false, repeat("(", kLimit + 1) + "a" + repeat(")", kLimit + 1));
        EXPECT_EQ(toString(parse("((a)) & ~b")), "(a) & (~(b))");
        // a run of prefix operators is read in one loop, whatever the stack
        std::map<std::string, bool> const assignment{{"a", true}};
        EXPECT_TRUE(evaluate(parse(repeat("~", kLimit) + "a"), assignment));
        EXPECT_EQ(evaluateInteger(parse_int_expression(repeat("-", kLimit) + "a"), assignment), 1);
    });
}

TEST(ParserNesting, DeeperIsRefusedBeforeParsing) {
    expectTooDeep(false, repeat("(", kLimit + 1) + "a" + repeat(")", kLimit + 1));
    expectTooDeep(false, repeat("~", kLimit + 1) + "a");
    expectTooDeep(true, repeat("-", kLimit + 1) + "a");
    expectTooDeep(false, repeat("~(", kLimit / 2 + 1) + "a" + repeat(")", kLimit / 2 + 1));
    // a megabyte of it, closed or not
    expectTooDeep(false, repeat("(", 500000) + "a" + repeat(")", 500000));
    expectTooDeep(false, repeat("~", 1000000) + "a");
    expectTooDeep(true, repeat("-(", 500000));
}

TEST(ParserNesting, SiblingsDoNotAddUp) {
    // many groups and negations side by side, none of them deep
    std::string text = "~a";
    for (int i = 0; i < 5000; ++i) text += " & ~(~b | (c))";
    EXPECT_NO_THROW(parse(text));
}

TEST(ParserLongChains, ParseConvertPrintAndFree) {
    constexpr int kOperands = 100000;
    std::map<std::string, bool> assignment;
    std::string conjunction = "v0";
    std::string disjunction = "v0";
    std::string sum = "v0";
    assignment["v0"] = true;
    for (int i = 1; i < kOperands; ++i) {
        std::string const name = "v" + std::to_string(i);
        assignment[name] = true;
        conjunction += " & " + name;
        disjunction += "|" + name;
        sum += " + " + name;
    }
    BooleanExpression const all = parse(conjunction);
    EXPECT_TRUE(evaluate(all, assignment));
    EXPECT_EQ(toString(all).size(), conjunction.size() + 4 * (kOperands - 1));
    EXPECT_TRUE(evaluate(parse(disjunction), assignment));
    EXPECT_TRUE(evaluate(parse(sum + " >= " + std::to_string(kOperands)), assignment));
    EXPECT_EQ(evaluateInteger(parse_int_expression(sum), assignment), kOperands);
}

// Read in linear time: re-reading each group once per failed alternative
// would make these take longer than the test is given. They nest 600
// levels deep, so they run on a stack large enough for sanitizer builds.
TEST(ParserBacktracking, NestedGroupsAreReadOnce) {
    runWithStack(std::size_t{64} << 20, [] {
        std::string nested = "a";
        for (int i = 0; i < 300; ++i) nested = "((" + nested + ") & (b" + std::to_string(i) + "))";
        std::map<std::string, bool> assignment{{"a", true}};
        for (int i = 0; i < 300; ++i) assignment["b" + std::to_string(i)] = true;
        EXPECT_TRUE(evaluate(parse(nested), assignment));

        std::string comparison = "x";
        for (int i = 0; i < 300; ++i) comparison = "(" + std::to_string(i) + " + " + comparison + ") * (1)";
        EXPECT_NO_THROW(parse("(" + comparison + ") >= 0"));
        EXPECT_NO_THROW(parse_int_expression(comparison));
    });
}

}  // namespace
