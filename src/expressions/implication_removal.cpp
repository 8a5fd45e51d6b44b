/*
 * Rewrites IF and IFF bottom-up without recursion. A work stack holds the nodes still to visit,
 * and each compound node is visited twice: first to schedule its operands, then, expanded, to
 * combine their finished results from the values stack. Integer nodes go through the same
 * two-visit rebuild, so implications inside comparison operands are rewritten too.
 */
#include "expressions/implication_removal.hpp"

#include "expressions/nodes.hpp"
#include "expressions/value_stack.hpp"

BooleanExpression removeImplications(const BooleanExpression& expression) {
    using BT = BinaryOperation::Type;
    std::vector<WalkEntry> work{{IntegerExpression{expression}, false}};
    std::vector<IntegerExpression> values;
    while (!work.empty()) {
        WalkEntry entry = std::move(work.back());
        work.pop_back();
        const IntegerExpression& item = entry.item;
        switch (item.index()) {
            case 0: values.push_back(item); continue;
            case 2: rebuildStep(entry, std::get<2>(item), work, values); continue;
            case 3: rebuildStep(entry, std::get<3>(item), work, values); continue;
            default: break;
        }
        const BooleanExpression& e = std::get<1>(item);
        switch (e.index()) {
            case 1: rebuildStep(entry, std::get<1>(e), work, values); break;
            case 2: {
                const auto& node = std::get<2>(e);
                if (!entry.expanded) {
                    scheduleOperands(work, item, node->lhs, node->rhs);
                    break;
                }
                // The right operand's result is on top because the left operand was finished
                // first.
                BooleanExpression rhs = popBooleanValue(values);
                BooleanExpression lhs = popBooleanValue(values);
                if (node->type == BT::IF) {
                    values.push_back(Or(Not(lhs), rhs));
                } else if (node->type == BT::IFF) {
                    // IFF(p, q) becomes And(Or(Not(p), q), Or(p, Not(q))), so each rewritten
                    // operand is used in both disjunctions.
                    values.push_back(And(Or(Not(lhs), rhs), Or(lhs, Not(rhs))));
                } else {
                    values.push_back(rebuilt(node, node->type, std::move(lhs), std::move(rhs)));
                }
                break;
            }
            case 3: rebuildStep(entry, std::get<3>(e), work, values); break;
            default: values.push_back(item); break;
        }
    }
    return popBooleanValue(values);
}
