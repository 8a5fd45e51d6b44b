#include "expressions/nnf_plus_preparation.hpp"

#include <stdexcept>
#include <vector>

#include "expressions/expression_kinds.hpp"
#include "expressions/implication_removal.hpp"
#include "expressions/nnf_plus.hpp"
#include "expressions/printing.hpp"

namespace expressions_detail {

namespace {

// Whether both walks would give the expression back unchanged in structure.
bool isImplicationFreeNnf(const BooleanExpression& expression) {
    std::vector<const BooleanExpression*> stack{&expression};
    while (!stack.empty()) {
        const BooleanExpression& e = *stack.back();
        stack.pop_back();
        if (isPlainLiteral(e)) continue;
        if (!isAnd(e) && !isOr(e)) return false;
        const BinaryOperation& node = *std::get<2>(e);
        stack.push_back(&node.rhs);
        stack.push_back(&node.lhs);
    }
    return true;
}

}  // namespace

BooleanExpression implicationFreeNnfPlus(const BooleanExpression& expression, bool transformComparisonOperands) {
    if (isImplicationFreeNnf(expression)) return expression;
    // If(v, s) becomes Or(Not(v), s) in both walks.
    if (isBinary(expression, BinaryOperation::Type::IF)) {
        const BinaryOperation& node = *std::get<2>(expression);
        if (node.lhs.index() == 0 && isImplicationFreeNnf(node.rhs)) return Or(Not(node.lhs), node.rhs);
    }
    return toNnfPlus(removeImplications(expression), transformComparisonOperands);
}

void throwInvalidNnfPlus(const BooleanExpression& expression) {
    throw std::runtime_error("Invalid operation (" + toString(expression) + " is not valid NNF+)");
}

}  // namespace expressions_detail
