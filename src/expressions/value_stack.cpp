/*
 * Supports postorder walks that rebuild expression trees with two stacks. scheduleOperands pushes
 * a node back as expanded with its operands above it, left operand on top, so each operand's
 * result reaches the value stack before the node is met again. pushRebuilt then pops those
 * results, rhs first, and pushes the node built over them. With reuse set to KeepUnchanged it
 * pushes the original node instead when sameExpression finds no operand changed.
 */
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

void scheduleOperands(std::vector<WalkEntry>& work, const IntegerExpression& item, IntegerExpression operand) {
    work.push_back({item, true});
    // The operand is pushed last, so it is popped next, before the expanded entry below it.
    work.push_back({std::move(operand), false});
}

void scheduleOperands(std::vector<WalkEntry>& work, const IntegerExpression& item, IntegerExpression lhs,
                      IntegerExpression rhs) {
    work.push_back({item, true});
    work.push_back({std::move(rhs), false});
    // Lhs goes on top and finishes first, leaving its value under the rhs value, which is the pop
    // order pushRebuilt expects.
    work.push_back({std::move(lhs), false});
}

// Compares identity, not structure: node alternatives compare shared_ptr addresses, so two equal
// nodes built separately differ, and only constant alternatives compare by value.
bool sameExpression(const BooleanExpression& a, const BooleanExpression& b) {
    if (a.index() != b.index()) return false;
    switch (a.index()) {
        case 0: return std::get<0>(a) == std::get<0>(b);
        case 1: return std::get<1>(a) == std::get<1>(b);
        case 2: return std::get<2>(a) == std::get<2>(b);
        case 3: return std::get<3>(a) == std::get<3>(b);
        default: return std::get<4>(a) == std::get<4>(b);
    }
}

bool sameExpression(const IntegerExpression& a, const IntegerExpression& b) {
    if (a.index() != b.index()) return false;
    switch (a.index()) {
        case 0: return std::get<0>(a) == std::get<0>(b);
        // An integer wrapping a Boolean defers to the Boolean comparison.
        case 1: return sameExpression(std::get<1>(a), std::get<1>(b));
        case 2: return std::get<2>(a) == std::get<2>(b);
        default: return std::get<3>(a) == std::get<3>(b);
    }
}

BooleanExpression rebuilt(const std::shared_ptr<const BinaryOperation>& node, BinaryOperation::Type type,
                          BooleanExpression lhs, BooleanExpression rhs, NodeReuse reuse) {
    // type may differ from node->type, so a walk can change the operator while keeping the
    // operands; AND over (a, b) with type OR gets a new node even when a and b are unchanged.
    if (reuse == NodeReuse::KeepUnchanged && type == node->type && sameExpression(lhs, node->lhs) &&
        sameExpression(rhs, node->rhs)) {
        return node;
    }
    return BinaryOperation::create(type, std::move(lhs), std::move(rhs));
}

void pushRebuilt(const std::shared_ptr<const UnaryIntegerOperation>& node, std::vector<IntegerExpression>& values,
                 NodeReuse reuse) {
    IntegerExpression operand = popValue(values);
    if (reuse == NodeReuse::KeepUnchanged && sameExpression(operand, node->operand)) {
        values.push_back(node);
    } else {
        values.push_back(UnaryIntegerOperation::create(node->type, std::move(operand)));
    }
}

void pushRebuilt(const std::shared_ptr<const BinaryIntegerOperation>& node, std::vector<IntegerExpression>& values,
                 NodeReuse reuse) {
    // For values [.., L, R], rhs is R, popped first, and then L.
    IntegerExpression rhs = popValue(values);
    IntegerExpression lhs = popValue(values);
    if (reuse == NodeReuse::KeepUnchanged && sameExpression(lhs, node->lhs) && sameExpression(rhs, node->rhs)) {
        values.push_back(node);
    } else {
        values.push_back(BinaryIntegerOperation::create(node->type, std::move(lhs), std::move(rhs)));
    }
}

void pushRebuilt(const std::shared_ptr<const UnaryOperation>& node, std::vector<IntegerExpression>& values,
                 NodeReuse reuse) {
    BooleanExpression operand = popBooleanValue(values);
    if (reuse == NodeReuse::KeepUnchanged && sameExpression(operand, node->operand)) {
        // Wrapped as a BooleanExpression first, because values holds IntegerExpressions that have
        // Boolean ones as an alternative.
        values.push_back(BooleanExpression{node});
    } else {
        values.push_back(BooleanExpression{UnaryOperation::create(node->type, std::move(operand))});
    }
}

void pushRebuilt(const std::shared_ptr<const BinaryOperation>& node, BinaryOperation::Type type,
                 std::vector<IntegerExpression>& values, NodeReuse reuse) {
    BooleanExpression rhs = popBooleanValue(values);
    BooleanExpression lhs = popBooleanValue(values);
    values.push_back(rebuilt(node, type, std::move(lhs), std::move(rhs), reuse));
}

void pushRebuilt(const std::shared_ptr<const PseudoBooleanOperation>& node, PseudoBooleanOperation::Type type,
                 std::vector<IntegerExpression>& values, NodeReuse reuse) {
    IntegerExpression rhs = popValue(values);
    IntegerExpression lhs = popValue(values);
    if (reuse == NodeReuse::KeepUnchanged && type == node->type && sameExpression(lhs, node->lhs) &&
        sameExpression(rhs, node->rhs)) {
        values.push_back(BooleanExpression{node});
    } else {
        values.push_back(BooleanExpression{PseudoBooleanOperation::create(type, std::move(lhs), std::move(rhs))});
    }
}
