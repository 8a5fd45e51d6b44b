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
            case 2: {
                const auto& node = std::get<2>(item);
                if (entry.expanded) {
                    pushRebuilt(node, values);
                } else {
                    work.push_back({item, true});
                    work.push_back({node->operand, false});
                }
                continue;
            }
            case 3: {
                const auto& node = std::get<3>(item);
                if (entry.expanded) {
                    pushRebuilt(node, values);
                } else {
                    work.push_back({item, true});
                    work.push_back({node->rhs, false});
                    work.push_back({node->lhs, false});
                }
                continue;
            }
            default: break;
        }
        const BooleanExpression& e = std::get<1>(item);
        switch (e.index()) {
            case 1: {
                const auto& node = std::get<1>(e);
                if (entry.expanded) {
                    pushRebuilt(node, values);
                } else {
                    work.push_back({item, true});
                    work.push_back({node->operand, false});
                }
                break;
            }
            case 2: {
                const auto& node = std::get<2>(e);
                if (!entry.expanded) {
                    work.push_back({item, true});
                    work.push_back({node->rhs, false});
                    work.push_back({node->lhs, false});
                    break;
                }
                BooleanExpression rhs = popBooleanValue(values);
                BooleanExpression lhs = popBooleanValue(values);
                if (node->type == BT::IF) {
                    values.push_back(Or(Not(lhs), rhs));
                } else if (node->type == BT::IFF) {
                    values.push_back(And(Or(Not(lhs), rhs), Or(lhs, Not(rhs))));
                } else {
                    values.push_back(rebuilt(node, node->type, std::move(lhs), std::move(rhs)));
                }
                break;
            }
            case 3: {
                const auto& node = std::get<3>(e);
                if (entry.expanded) {
                    pushRebuilt(node, node->type, values);
                } else {
                    work.push_back({item, true});
                    work.push_back({node->rhs, false});
                    work.push_back({node->lhs, false});
                }
                break;
            }
            default: values.push_back(item); break;
        }
    }
    return popBooleanValue(values);
}
