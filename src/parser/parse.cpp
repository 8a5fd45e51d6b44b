/*
 * Both entry points run the same steps. The nesting depth is checked first, the grammar reads into
 * a FlatTree over the text, trailing ASCII space is skipped, and only a reading that covers the
 * whole text is converted.
 */
#include "parser/parse.hpp"

#include <stdexcept>

#include "parser/ascii_space.hpp"
#include "parser/flat_tree_conversion.hpp"
#include "parser/grammar.hpp"
#include "parser/nesting_limit.hpp"

namespace {

// Runs `read` over the whole text and converts what it read.
template <typename Read, typename Convert>
auto parseWhole(const std::string& text, Read read, Convert convert) {
    // Runs before the grammar, so deep text is refused before any rule recurses.
    parser::checkNestingDepth(text);
    parser::FlatTree tree(text);
    parser::Match const result = read(text, tree);
    std::size_t end = result.end;
    while (end < text.size() && parser::isAsciiSpace(text[end])) ++end;
    // A failed match reports "failed to parse" whatever end it carries.
    if (!result.matched) throw std::runtime_error("failed to parse");
    if (end != text.size())
        throw std::runtime_error("Partial parse (pending \"" + text.substr(end) + "\")");
    return convert(tree);
}

}  // namespace

BooleanExpression parse(const std::string& text) {
    return parseWhole(text, parser::readExpression, parser::booleanReadingToExpression);
}

IntegerExpression parse_int_expression(const std::string& text) {
    return parseWhole(text, parser::readIntExpression, parser::integerReadingToExpression);
}

void parse_file(const std::string& /*path*/) { throw std::runtime_error("Not implemented yet"); }
