/*
 * Converts to negation normal form with an explicit work stack and a values stack. Each entry
 * carries a negated flag pushed down from enclosing NOTs, so a NOT node is replaced by its operand
 * with the flag flipped. Compound nodes are visited twice: first to push their operands, with the
 * left one on top so that it is finished first, and then, expanded, to rebuild the node from the
 * results on the values stack. The expanded entry records the connective to rebuild with, which de
 * Morgan may have swapped, and negated comparisons take the complemented operator instead of a
 * NOT.
 */
#include "expressions/nnf_plus.hpp"

#include <stdexcept>

#include "expressions/nodes.hpp"
#include "expressions/printing.hpp"
#include "expressions/value_stack.hpp"

namespace {

using BT = BinaryOperation::Type;
using PT = PseudoBooleanOperation::Type;

struct Entry {
    IntegerExpression item;
    bool expanded;
    bool negated;
    BT type;  // the connective of an expanded Boolean entry (after de Morgan)
};

// Gives the operator of NOT(a op b) over the same operands, e.g. a < b negated is a >= b; EQUAL
// has no single complement here and throws.
PT complement(PT type) {
    switch (type) {
        case PT::LESS_THAN: return PT::GREATER_OR_EQUAL;
        case PT::LESS_OR_EQUAL: return PT::GREATER_THAN;
        case PT::GREATER_OR_EQUAL: return PT::LESS_THAN;
        case PT::GREATER_THAN: return PT::LESS_OR_EQUAL;
        default: throw std::runtime_error("unreachable");
    }
}

class NnfWalk {
public:
    explicit NnfWalk(bool transformOperands) : transformOperands_(transformOperands) {}

    BooleanExpression run(const BooleanExpression& expression) {
        work_.push_back({expression, false, false, BT::AND});
        while (!work_.empty()) {
            Entry entry = std::move(work_.back());
            work_.pop_back();
            if (const auto* e = std::get_if<BooleanExpression>(&entry.item)) {
                visitBoolean(*e, entry);
            } else {
                visitInteger(entry);
            }
        }
        return popBooleanValue(values_);
    }

private:
    void visitInteger(const Entry& entry) {
        const IntegerExpression& item = entry.item;
        if (item.index() == 0) {
            values_.push_back(item);
        } else if (item.index() == 2) {
            // Integer entries are only created with a false negated flag, by visitComparison and
            // by Scheduler copying it, so negation never enters comparison operands.
            rebuildStep(entry.expanded, std::get<2>(item), values_, scheduler(entry));
        } else {
            rebuildStep(entry.expanded, std::get<3>(item), values_, scheduler(entry));
        }
    }

    // Schedules the operands of an integer item (the left one finished
    // first), then the item again, expanded.
    struct Scheduler {
        NnfWalk& walk;
        const Entry& entry;

        void operator()(const IntegerExpression& operand) const {
            walk.work_.push_back({entry.item, true, entry.negated, BT::AND});
            walk.work_.push_back({operand, false, entry.negated, BT::AND});
        }
        void operator()(const IntegerExpression& lhs, const IntegerExpression& rhs) const {
            walk.work_.push_back({entry.item, true, entry.negated, BT::AND});
            walk.work_.push_back({rhs, false, entry.negated, BT::AND});
            walk.work_.push_back({lhs, false, entry.negated, BT::AND});
        }
    };
    Scheduler scheduler(const Entry& entry) { return {*this, entry}; }

    void visitBoolean(const BooleanExpression& e, const Entry& entry) {
        switch (e.index()) {
            case 0:
                values_.push_back(entry.negated ? Not(e) : e);
                return;
            case 1: {
                const auto& node = std::get<1>(e);
                if (node->type != UnaryOperation::Type::NOT) {
                    throw std::runtime_error("Invalid operation (" + toString(e) + ")");
                }
                work_.push_back({node->operand, false, !entry.negated, BT::AND});
                return;
            }
            case 2: visitBinary(e, entry); return;
            case 3: visitComparison(e, entry); return;
            default:
                // The flag flips a constant: true under one NOT gives false.
                values_.push_back(BooleanExpression{std::get<4>(e) != entry.negated});
                return;
        }
    }

    void visitBinary(const BooleanExpression& e, const Entry& entry) {
        const auto& node = std::get<2>(e);
        if (entry.expanded) {
            pushRebuilt(node, entry.type, values_);
            return;
        }
        BT type = node->type;
        if (type != BT::AND && type != BT::OR) {
            // Only AND and OR are accepted here, so IF, IFF and other connectives must be gone
            // before this walk; the message tells whether de Morgan was needed.
            if (entry.negated) {
                throw std::runtime_error("Invalid operation (cannot apply de Morgan's Law to " +
                                         toString(e) + ")");
            }
            throw std::runtime_error("Invalid operation when converting to NNF+");
        }
        // De Morgan: NOT(And(p, q)) is rebuilt as Or(NOT p, NOT q). The expanded entry takes the
        // swapped type and no negation, while both operands inherit the negation.
        if (entry.negated) type = type == BT::AND ? BT::OR : BT::AND;
        work_.push_back({entry.item, true, false, type});
        work_.push_back({node->rhs, false, entry.negated, BT::AND});
        work_.push_back({node->lhs, false, entry.negated, BT::AND});
    }

    void visitComparison(const BooleanExpression& e, const Entry& entry) {
        const auto& node = std::get<3>(e);
        if (entry.expanded) {
            pushRebuilt(node, entry.negated ? complement(node->type) : node->type, values_);
            return;
        }
        // A negated equality has no single-operator complement, so NOT(a = b) is replaced by the
        // unnegated Or(a < b, a > b) and walked afresh.
        if (entry.negated && node->type == PT::EQUAL) {
            work_.push_back({Or(LessThan(node->lhs, node->rhs), GreaterThan(node->lhs, node->rhs)),
                             false, false, BT::AND});
            return;
        }
        work_.push_back({entry.item, true, entry.negated, BT::AND});
        // Operands are pushed unnegated because the negation goes into the operator. Without
        // transformation they go straight to the values stack, left first, as the expanded visit
        // pops them.
        if (transformOperands_) {
            work_.push_back({node->rhs, false, false, BT::AND});
            work_.push_back({node->lhs, false, false, BT::AND});
        } else {
            values_.push_back(node->lhs);
            values_.push_back(node->rhs);
        }
    }

    bool transformOperands_;
    std::vector<Entry> work_;
    std::vector<IntegerExpression> values_;
};

}  // namespace

BooleanExpression toNnfPlus(const BooleanExpression& expression, bool transformComparisonOperands) {
    return NnfWalk(transformComparisonOperands).run(expression);
}
