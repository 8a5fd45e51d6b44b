#pragma once

#include <string>

#include "expressions/expression.hpp"

// Reads a Boolean expression from text, e.g. "a & ~b | (x + 2 * y >= 2)".
// The whole text must be read (whitespace around it is skipped); otherwise a
// std::runtime_error says "failed to parse" or 'Partial parse (pending "...")'.
BooleanExpression parse(const std::string& text);

// Reads an integer expression, e.g. "2 * a + -b"; same errors as parse.
IntegerExpression parse_int_expression(const std::string& text);

// Reading expressions from files is not available: always throws
// std::runtime_error "Not implemented yet".
[[noreturn]] void parse_file(const std::string& path);
