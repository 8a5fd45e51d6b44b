/*
 * Splits a chain of one binary connective into its operands, and nests a list of operands back
 * into a chain of AND nodes.
 */
#include "expressions/flattening.hpp"

#include "expressions/nodes.hpp"

std::vector<BooleanExpression> flattenBinaryOperation(
    const std::shared_ptr<const BinaryOperation>& operation) {
    const BinaryOperation::Type type = operation->type;
    std::vector<BooleanExpression> result;
    // rhs is pushed before lhs, so operands come out left to right; And(And(a, b), c) gives [a, b,
    // c]. An operand of another type, such as an Or, stays whole.
    std::vector<BooleanExpression> stack{BooleanExpression{operation}};
    while (!stack.empty()) {
        BooleanExpression e = std::move(stack.back());
        stack.pop_back();
        if (e.index() == 2 && std::get<2>(e)->type == type) {
            const auto& node = *std::get<2>(e);
            stack.push_back(node.rhs);
            stack.push_back(node.lhs);
        } else {
            result.push_back(std::move(e));
        }
    }
    return result;
}

BooleanExpression expressions_detail::leftNestedConjunction(const std::vector<BooleanExpression>& operands) {
    // The empty conjunction is the constant true.
    if (operands.empty()) return true;
    BooleanExpression result = operands.front();
    for (size_t i = 1; i < operands.size(); ++i) {
        // Each step wraps the previous result, so [a, b, c] becomes And(And(a, b), c).
        result = BinaryOperation::create(BinaryOperation::Type::AND, std::move(result), operands[i]);
    }
    return result;
}
