// The parser reads random texts, most of them damaged, exactly as the plain
// reading of the grammar does (same match, same end, same syntax tree where
// the syntax tree can hold the literals), and parse builds the nodes that the
// conversion of that syntax tree builds.
#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <optional>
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
    // The token choices and the expression generator both start from seed, so a given seed always
    // gives the same texts.
    explicit RandomTexts(unsigned seed) : random_(seed), expressions_(seed, options()) {}

    std::string next() { return pick(2) == 0 ? tokenSoup() : damagedExpression(); }

private:
    static expression_kit::GeneratorOptions options() {
        expression_kit::GeneratorOptions options;
        options.max_depth = 3;
        return options;
    }

    // A uniform number from 0 to bound - 1; bound must be at least 1.
    int pick(int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(random_); }

    std::string tokenSoup() {
        // The parentheses appear twice, which makes them more frequent, and the long numbers sit
        // at and just past the 32-bit and 64-bit unsigned limits.
        static const char* const tokens[] = {
            "a", "b", "x1", "c_2", "7", "007", "4294967295", "4294967296", "18446744073709551616", "(", ")", "(", ")",
            "~", "-", "+",  "*",   "&", "|",   "^",          "->",         "<->",                  "<", "<=", "==",
            ">=", ">", "=", " "};
        std::string text;
        // Between 1 and 12 tokens, each followed by an extra space one time in three.
        for (int i = pick(12); i >= 0; --i) {
            text += tokens[pick(sizeof tokens / sizeof *tokens)];
            if (pick(3) == 0) text += ' ';
        }
        return text;
    }

    // A printed random expression with up to two damages, each of which drops a character, doubles
    // one or inserts a parenthesis at a random spot.
    std::string damagedExpression() {
        std::string text = toString(expressions_.boolean());
        // The emptiness check keeps pick's bound positive for the position below.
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

// Whether a reference tree holds a literal beyond 32 bits unsigned.
bool holdsLongLiteral(const std::string& tree) {
    // Scans runs of digits. A run counts as a literal only when it does not continue a name, so
    // the 1 in x1 and the 2 in c_2 are skipped.
    for (std::size_t i = 0; i < tree.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(tree[i]))) continue;
        std::size_t end = i;
        while (end < tree.size() && std::isdigit(static_cast<unsigned char>(tree[end]))) ++end;
        bool const literal = i == 0 || !(std::isalnum(static_cast<unsigned char>(tree[i - 1])) || tree[i - 1] == '_');
        // Digit strings of equal length compare like their numbers, so "4294967296" counts and
        // "4294967295" does not; reference trees already have leading zeros removed.
        if (literal && (end - i > 10 || (end - i == 10 && tree.compare(i, 10, "4294967295") > 0))) return true;
        i = end;
    }
    return false;
}

template <typename Tree, typename Read, typename Match, typename Reference>
void expectSameReading(const std::string& text, Read read, Match match, Reference reference) {
    auto const expected = reference(text);
    parser::FlatTree reading(text);
    parser::Match const result = read(text, reading);
    ASSERT_EQ(result.matched, expected.has_value()) << "'" << text << "'";
    if (!expected) return;
    ASSERT_EQ(result.end, expected->end) << "'" << text << "'";
    auto pool = std::make_shared<parser::ast::StringPool>();
    Tree tree;
    try {
        match(text, pool, tree);
    } catch (const std::runtime_error& error) {
        // the syntax tree holds literals of 32 bits unsigned only
        ASSERT_TRUE(holdsLongLiteral(expected->tree)) << "'" << text << "': " << error.what();
        return;
    }
    ASSERT_EQ(printTree(tree), expected->tree) << "'" << text << "'";
}

// Each text goes through both entry points, since a text can fail as one kind and match as the
// other.
TEST(ParserAgainstReference, SameSyntaxTreesAndEnds) {
    RandomTexts texts(31);
    for (int i = 0; i < 3000; ++i) {
        std::string const text = texts.next();
        expectSameReading<parser::ast::boolean::Expression>(text, parser::readExpression, parser::matchExpression,
                                                            referenceExpression);
        expectSameReading<parser::ast::integer::Expression>(text, parser::readIntExpression,
                                                            parser::matchIntExpression, referenceIntExpression);
    }
}

// What parse gives: the printed nodes and their sharing, or the message.
std::string parsed(const std::string& text) {
    // Both parts are compared as one string, so the nodes and their sharing must agree together.
    try {
        BooleanExpression const e = parse(text);
        return toString(e) + " / " + sharing(e);
    } catch (const std::runtime_error& error) {
        return std::string("! ") + error.what();
    }
}

// The syntax tree converted by booleanAstToExpression, with parse's
// messages; nullopt where the whole text is read but has no syntax tree.
std::optional<std::string> convertedSyntaxTree(const std::string& text) {
    auto pool = std::make_shared<parser::ast::StringPool>();
    parser::ast::boolean::Expression tree;
    parser::FlatTree reading(text);
    // The refusal texts below are built the way the Refused cases expect them: either nothing
    // matched, or a rest remains after skipped whitespace.
    parser::Match const match = parser::readExpression(text, reading);
    std::size_t end = match.end;
    while (end < text.size() && parser::isAsciiSpace(text[end])) ++end;
    if (!match.matched) return "! failed to parse";
    if (end != text.size()) return "! Partial parse (pending \"" + text.substr(end) + "\")";
    try {
        parser::matchExpression(text, pool, tree);
    } catch (const std::runtime_error&) {
        return std::nullopt;  // a literal beyond 32 bits unsigned
    }
    try {
        BooleanExpression const e = booleanAstToExpression(tree);
        return toString(e) + " / " + sharing(e);
    } catch (const std::runtime_error& error) {
        return std::string("! ") + error.what();
    }
}

// Compares parse with the conversion of the syntax tree on 3000 texts, refusal messages included.
TEST(ParserAgainstReference, ParseBuildsTheConvertedSyntaxTree) {
    RandomTexts texts(8);
    int read = 0;
    int long_literals = 0;
    for (int i = 0; i < 3000; ++i) {
        std::string const text = texts.next();
        std::string const result = parsed(text);
        std::optional<std::string> const converted = convertedSyntaxTree(text);
        // Where the syntax tree cannot hold a literal, parse must still refuse the text with an
        // Integer literal message; rfind at 0 checks only the prefix.
        if (!converted) {
            ASSERT_EQ(result.rfind("! Integer literal ", 0), 0u) << "'" << text << "': " << result;
            ++long_literals;
            continue;
        }
        ASSERT_EQ(result, *converted) << "'" << text << "'";
        read += result[0] != '!';
    }
    // For this seed, the minimums make sure the comparison ran on many accepted texts and on at
    // least one over-long literal.
    EXPECT_GE(read, 200);
    EXPECT_GE(long_literals, 1);
}

}  // namespace
