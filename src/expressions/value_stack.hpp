#pragma once

#include <memory>
#include <type_traits>
#include <vector>

#include "expressions/nodes.hpp"

// Pops of the value stack shared by the transformation walks; an empty stack
// is a runtime error "Empty vector".
IntegerExpression popValue(std::vector<IntegerExpression>& values);

// As popValue, for a value that must be Boolean (std::bad_variant_access
// otherwise, after the value was removed).
BooleanExpression popBooleanValue(std::vector<IntegerExpression>& values);

// One entry of a transformation's work stack.
struct WalkEntry {
    IntegerExpression item;
    bool expanded;
};

// Schedules the operands of a node (the left one finished first), then the
// node itself again, expanded.
void scheduleOperands(std::vector<WalkEntry>& work, const IntegerExpression& item, IntegerExpression operand);
void scheduleOperands(std::vector<WalkEntry>& work, const IntegerExpression& item, IntegerExpression lhs,
                      IntegerExpression rhs);

// Whether two expressions hold the same node (or the same constant).
bool sameExpression(const BooleanExpression& a, const BooleanExpression& b);
bool sameExpression(const IntegerExpression& a, const IntegerExpression& b);

// Walks rebuild every operation node with its factory; a walk whose result
// only feeds a later walk (which rebuilds every node anyway) may hand on the
// original node when its operands did not change.
enum class NodeReuse { Rebuild, KeepUnchanged };

// The node with the given type and operands.
BooleanExpression rebuilt(const std::shared_ptr<const BinaryOperation>& node, BinaryOperation::Type type,
                          BooleanExpression lhs, BooleanExpression rhs, NodeReuse reuse = NodeReuse::Rebuild);

// Replace the operands on top of the value stack (rhs topmost) by the node
// rebuilt over them.
void pushRebuilt(const std::shared_ptr<const UnaryIntegerOperation>& node, std::vector<IntegerExpression>& values,
                 NodeReuse reuse = NodeReuse::Rebuild);
void pushRebuilt(const std::shared_ptr<const BinaryIntegerOperation>& node, std::vector<IntegerExpression>& values,
                 NodeReuse reuse = NodeReuse::Rebuild);
void pushRebuilt(const std::shared_ptr<const UnaryOperation>& node, std::vector<IntegerExpression>& values,
                 NodeReuse reuse = NodeReuse::Rebuild);
void pushRebuilt(const std::shared_ptr<const BinaryOperation>& node, BinaryOperation::Type type,
                 std::vector<IntegerExpression>& values, NodeReuse reuse = NodeReuse::Rebuild);
void pushRebuilt(const std::shared_ptr<const PseudoBooleanOperation>& node, PseudoBooleanOperation::Type type,
                 std::vector<IntegerExpression>& values, NodeReuse reuse = NodeReuse::Rebuild);

// One step of a rebuilding walk at a node: schedules its operands through
// `schedule(operand)` or `schedule(lhs, rhs)`, or, once they are done,
// replaces their values by the node rebuilt over them.
template <typename Node, typename Schedule>
void rebuildStep(bool expanded, const std::shared_ptr<const Node>& node, std::vector<IntegerExpression>& values,
                 Schedule schedule, NodeReuse reuse = NodeReuse::Rebuild) {
    constexpr bool unary = std::is_same_v<Node, UnaryOperation> || std::is_same_v<Node, UnaryIntegerOperation>;
    constexpr bool typed = std::is_same_v<Node, BinaryOperation> || std::is_same_v<Node, PseudoBooleanOperation>;
    if (expanded) {
        if constexpr (typed) {
            pushRebuilt(node, node->type, values, reuse);
        } else {
            pushRebuilt(node, values, reuse);
        }
    } else if constexpr (unary) {
        schedule(node->operand);
    } else {
        schedule(node->lhs, node->rhs);
    }
}

// The same on a work stack of WalkEntry.
template <typename Node>
void rebuildStep(const WalkEntry& entry, const std::shared_ptr<const Node>& node, std::vector<WalkEntry>& work,
                 std::vector<IntegerExpression>& values, NodeReuse reuse = NodeReuse::Rebuild) {
    rebuildStep(
        entry.expanded, node, values,
        [&](const auto&... operands) { scheduleOperands(work, entry.item, operands...); }, reuse);
}
