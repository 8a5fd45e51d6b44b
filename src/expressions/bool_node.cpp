/*
 * Makes variable nodes. Each name is noted with the auxiliary source before its node exists, so no
 * auxiliary drawn later can take that name.
 */
#include "expressions/bool_node.hpp"

#include <utility>

#include "expressions/auxiliary_variables.hpp"

Bool::Bool(Private, std::string name_) : name(std::move(name_)) {}

std::shared_ptr<const Bool> Bool::create(std::string name) {
    noteVariableName(name);
    return std::make_shared<const Bool>(Private{}, std::move(name));
}

Bool::operator BooleanExpression() const { return BooleanExpression{shared_from_this()}; }
