// The parser reads random texts, most of them damaged, exactly as the plain
// reading of the grammar does (same match, same end, same syntax tree), and
// parse builds the nodes that the conversion of that syntax tree builds.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <stdexcept>
#include <string>

#include "expression_kit.hpp"
#include "expressions/nodes.hpp"
#include "expressions/printing.hpp"
#include "node_sharing.hpp"
#include "parser/ascii_space.hpp"
#include "parser/ast_to_expression.hpp"
#include "parser/grammar.hpp"
#include "parser/parse.hpp"
#include "reference_grammar.hpp"
#include "syntax_tree_printer.hpp"

namespace {

// Random texts: token soups, and printed random expressions damaged at a
// few places.
class RandomTexts {
public:
    explicit RandomTexts(unsigned seed) : random_(seed), expressions_(seed, options()) {}

    std::string next() { return pick(2) == 0 ? tokenSoup() : damagedExpression(); }

private:
    static expression_kit::GeneratorOptions options() {
        expression_kit::GeneratorOptions options;
        options.max_depth = 3;
        return options;
    }

    int pick(int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(random_); }

    std::string tokenSoup() {
        static const char* const tokens[] = {"a",  "b",  "x1", "c_2", "7",  "007", "4294967295", "4294967296", "(", ")",
                                             "(",  ")",  "~",  "-",   "+",  "*",   "&",          "|", "^",
                                             "->", "<->", "<", "<=",  "==", ">=",  ">",          "=", " "};
        std::string text;
        for (int i = pick(12); i >= 0; --i) {
            text += tokens[pick(sizeof tokens / sizeof *tokens)];
            if (pick(3) == 0) text += ' ';
        }
        return text;
    }

    std::string damagedExpression() {
        std::string text = toString(expressions_.boolean());
        for (int d = pick(3); d > 0 && !text.empty(); --d) {
            std::size_t const at = static_cast<std::size_t>(pick(static_cast<int>(text.size())));
            switch (pick(3)) {
                case 0: text.erase(at, 1); break;
                case 1: text.insert(at, 1, text[at]); break;
                default: text.insert(at, pick(2) == 0 ? "(" : ")"); break;
            }
        }
        return text;
    }

    std::mt19937 random_;
    expression_kit::RandomExpressions expressions_;
};

template <typename Tree, typename Match, typename Reference>
void expectSameReading(const std::string& text, Match match, Reference reference) {
    auto pool = std::make_shared<parser::ast::StringPool>();
    Tree tree;
    parser::Match const result = match(text, pool, tree);
    auto const expected = reference(text);
    ASSERT_EQ(result.matched, expected.has_value()) << "'" << text << "'";
    if (!expected) return;
    ASSERT_EQ(result.end, expected->end) << "'" << text << "'";
    ASSERT_EQ(printTree(tree), expected->tree) << "'" << text << "'";
}

TEST(ParserAgainstReference, SameSyntaxTreesAndEnds) {
    RandomTexts texts(31);
    for (int i = 0; i < 3000; ++i) {
        std::string const text = texts.next();
        expectSameReading<parser::ast::boolean::Expression>(text, parser::matchExpression, referenceExpression);
        expectSameReading<parser::ast::integer::Expression>(text, parser::matchIntExpression,
                                                            referenceIntExpression);
    }
}

// What parse gives: the printed nodes and their sharing, or the message.
std::string parsed(const std::string& text) {
    try {
        BooleanExpression const e = parse(text);
        return toString(e) + " / " + sharing(e);
    } catch (const std::runtime_error& error) {
        return std::string("! ") + error.what();
    }
}

// The syntax tree converted by booleanAstToExpression, with parse's messages.
std::string convertedSyntaxTree(const std::string& text) {
    auto pool = std::make_shared<parser::ast::StringPool>();
    parser::ast::boolean::Expression tree;
    parser::Match const match = parser::matchExpression(text, pool, tree);
    std::size_t end = match.end;
    while (end < text.size() && parser::isAsciiSpace(text[end])) ++end;
    if (!match.matched) return "! failed to parse";
    if (end != text.size()) return "! Partial parse (pending \"" + text.substr(end) + "\")";
    try {
        BooleanExpression const e = booleanAstToExpression(tree);
        return toString(e) + " / " + sharing(e);
    } catch (const std::runtime_error& error) {
        return std::string("! ") + error.what();
    }
}

TEST(ParserAgainstReference, ParseBuildsTheConvertedSyntaxTree) {
    RandomTexts texts(8);
    int read = 0;
    for (int i = 0; i < 3000; ++i) {
        std::string const text = texts.next();
        std::string const result = parsed(text);
        ASSERT_EQ(result, convertedSyntaxTree(text)) << "'" << text << "'";
        read += result[0] != '!';
    }
    EXPECT_GE(read, 200);
}

}  // namespace
