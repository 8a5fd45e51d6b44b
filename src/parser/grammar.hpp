#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "parser/ast.hpp"
#include "parser/flat_tree.hpp"

// Entry into the expression grammar for code that does not see its rules.
namespace parser {

// Result of running a rule from the start of a text.
struct Match {
    bool matched = false;
    std::size_t end = 0;  // offset just after the last token read
};

// Runs the Boolean rule `expression` over `text` (which `tree` views); on a
// match the root of `tree` is what was read.
Match readExpression(const std::string& text, FlatTree& tree);

// The same for the integer rule `int_expression`.
Match readIntExpression(const std::string& text, FlatTree& tree);

// Runs `expression` over `text` and gives what it read as the syntax tree,
// interning names in `pool`. A reading with a literal beyond 32 bits
// unsigned has no syntax tree: std::runtime_error names that literal.
Match matchExpression(const std::string& text, std::shared_ptr<ast::StringPool>& pool,
                      ast::boolean::Expression& tree);

// The same for `int_expression`.
Match matchIntExpression(const std::string& text, std::shared_ptr<ast::StringPool>& pool,
                         ast::integer::Expression& tree);

}  // namespace parser
