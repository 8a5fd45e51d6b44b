#include "parser/parse.hpp"

#include <memory>
#include <stdexcept>
#include <utility>

#include "parser/ascii_space.hpp"
#include "parser/ast_to_expression.hpp"
#include "parser/grammar.hpp"
#include "parser/nesting_limit.hpp"

namespace {

// Runs `match` over the whole text and converts what it read.
template <typename Tree, typename Match, typename Convert>
auto parseWhole(const std::string& text, Match match, Convert convert) {
    parser::checkNestingDepth(text);
    auto pool = std::make_shared<parser::ast::StringPool>();
    Tree tree;
    parser::Match const result = match(text, pool, tree);
    std::size_t end = result.end;
    while (end < text.size() && parser::isAsciiSpace(text[end])) ++end;
    if (!result.matched) throw std::runtime_error("failed to parse");
    if (end != text.size())
        throw std::runtime_error("Partial parse (pending \"" + text.substr(end) + "\")");
    return convert(std::move(tree));
}

}  // namespace

BooleanExpression parse(const std::string& text) {
    return parseWhole<parser::ast::boolean::Expression>(text, parser::matchExpression, booleanAstToExpression);
}

IntegerExpression parse_int_expression(const std::string& text) {
    return parseWhole<parser::ast::integer::Expression>(text, parser::matchIntExpression,
                                                        integerAstToExpression);
}

void parse_file(const std::string& /*path*/) { throw std::runtime_error("Not implemented yet"); }
