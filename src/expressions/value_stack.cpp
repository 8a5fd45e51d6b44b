#include "expressions/value_stack.hpp"

#include <stdexcept>
#include <utility>

IntegerExpression popValue(std::vector<IntegerExpression>& values) {
    if (values.empty()) throw std::runtime_error("Empty vector");
    IntegerExpression value = std::move(values.back());
    values.pop_back();
    return value;
}

BooleanExpression popBooleanValue(std::vector<IntegerExpression>& values) {
    IntegerExpression value = popValue(values);
    return std::move(std::get<BooleanExpression>(value));
}
