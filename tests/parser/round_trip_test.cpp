// Parsing the printed form of random expressions gives them back.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "expression_kit.hpp"
#include "expressions/printing.hpp"
#include "parser/parse.hpp"

namespace {

using expression_kit::GeneratorOptions;
using expression_kit::RandomExpressions;

// Without constants and comparisons every printed expression is in the
// language, and reads back to the very same text.
TEST(ParserRoundTrip, ConnectivesReadBackExactly) {
    GeneratorOptions options;
    options.max_depth = 6;
    options.comparisons = false;
    options.constants = false;
    RandomExpressions random(2024, options);
    for (int i = 0; i < 300; ++i) {
        BooleanExpression const expression = random.boolean();
        std::string const text = toString(expression);
        BooleanExpression const read = parse(text);
        ASSERT_EQ(toString(read), text);
        ASSERT_TRUE(expression_kit::sameTruthTable(expression, read, random.names())) << text;
    }
}

// Constants and comparisons print to texts the grammar does not always read
// (a Boolean constant prints as a number, "((x) + (y))" is not an integer
// group); those it reads must keep their truth table.
TEST(ParserRoundTrip, ReadableTextsKeepTheirTruthTable) {
    GeneratorOptions options;
    options.max_depth = 4;
    RandomExpressions random(7, options);
    int read_count = 0;
    for (int i = 0; i < 2000; ++i) {
        BooleanExpression const expression = random.boolean();
        std::string const text = toString(expression);
        BooleanExpression read;
        try {
            read = parse(text);
        } catch (const std::runtime_error& error) {
            // only a text the grammar does not read may be refused
            std::string const message = error.what();
            ASSERT_TRUE(message == "failed to parse" || message.rfind("Partial parse (pending ", 0) == 0)
                << message << " for " << text;
            continue;
        }
        ++read_count;
        ASSERT_TRUE(expression_kit::sameTruthTable(expression, read, random.names())) << text;
    }
    EXPECT_GE(read_count, 100);
}

}  // namespace
