/*
 * Skips the two rebuilding walks when an expression is already implication-free NNF, or one step
 * from it, by checking its shape first. isImplicationFreeNnf accepts only trees of AND and OR over
 * plain literals. hasImplication searches the whole tree, comparison operands included, for IF or
 * IFF. implicationFreeNnfPlus tries these checks from the narrowest to the most general and
 * otherwise runs removeImplications followed by toNnfPlus.
 */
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

// Whether an IF or IFF occurs anywhere, also inside comparison operands.
bool hasImplication(const BooleanExpression& expression) {
    // Two stacks are used because comparison operands are integer expressions that may contain
    // Boolean subexpressions again; asBoolean leads back to the Boolean stack.
    std::vector<const IntegerExpression*> integers;
    std::vector<const BooleanExpression*> booleans{&expression};
    while (!booleans.empty() || !integers.empty()) {
        // Integer operands are drained before the next Boolean node; the order does not change the
        // answer, only which implication is met first.
        if (!integers.empty()) {
            const IntegerExpression& i = *integers.back();
            integers.pop_back();
            if (const BooleanExpression* b = asBoolean(i)) {
                booleans.push_back(b);
            } else if (i.index() == 2) {
                integers.push_back(&std::get<2>(i)->operand);
            } else if (i.index() == 3) {
                integers.push_back(&std::get<3>(i)->rhs);
                integers.push_back(&std::get<3>(i)->lhs);
            }
            continue;
        }
        const BooleanExpression& e = *booleans.back();
        booleans.pop_back();
        if (e.index() == 1) {
            booleans.push_back(&std::get<1>(e)->operand);
        } else if (e.index() == 2) {
            const BinaryOperation& node = *std::get<2>(e);
            if (node.type == BinaryOperation::Type::IF || node.type == BinaryOperation::Type::IFF) return true;
            booleans.push_back(&node.rhs);
            booleans.push_back(&node.lhs);
        } else if (e.index() == 3) {
            integers.push_back(&std::get<3>(e)->rhs);
            integers.push_back(&std::get<3>(e)->lhs);
        }
    }
    return false;
}

}  // namespace

BooleanExpression implicationFreeNnfPlus(const BooleanExpression& expression, bool transformComparisonOperands) {
    if (isImplicationFreeNnf(expression)) return expression;
    // If(v, s) becomes Or(Not(v), s) in both walks.
    if (isBinary(expression, BinaryOperation::Type::IF)) {
        const BinaryOperation& node = *std::get<2>(expression);
        // The left side must be a variable (index 0), so Not(v) is a negated variable and the
        // result keeps the accepted shape.
        if (node.lhs.index() == 0 && isImplicationFreeNnf(node.rhs)) return Or(Not(node.lhs), node.rhs);
    }
    // Without implications the first walk would only copy.
    if (!hasImplication(expression)) return toNnfPlus(expression, transformComparisonOperands);
    return toNnfPlus(removeImplications(expression), transformComparisonOperands);
}

// Builds the message with the offending expression printed through toString.
void throwInvalidNnfPlus(const BooleanExpression& expression) {
    throw std::runtime_error("Invalid operation (" + toString(expression) + " is not valid NNF+)");
}

}  // namespace expressions_detail
