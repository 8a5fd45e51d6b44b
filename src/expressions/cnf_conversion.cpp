/*
 * Converts CNF+ (clauses that may hold comparisons) into plain CNF with CnfWalk, a non-recursive
 * post-order walk built on DefinitionQueueWalk. visit either pushes a finished value on values_ or
 * schedules entries on work_. A binary node is scheduled again as Expanded after its operands, so
 * their values are on top when it is rebuilt. Comparisons are encoded into CNF+ over fresh
 * auxiliaries and walked again. An AND value that lands under an OR is replaced by an auxiliary
 * whose implication goes to definitions_. A wrong shape is a runtime error quoting the expression.
 */
#include "expressions/cnf_conversion.hpp"

#include <stdexcept>
#include <vector>

#include "expressions/auxiliary_variables.hpp"
#include "expressions/cnf_plus.hpp"
#include "expressions/cnf_plus_shape.hpp"
#include "expressions/definition_queue_walk.hpp"
#include "expressions/comparison_encoding.hpp"
#include "expressions/expression_kinds.hpp"
#include "expressions/nnf_plus_preparation.hpp"
#include "expressions/printing.hpp"
#include "expressions/value_stack.hpp"

using namespace expressions_detail;

namespace {

using BT = BinaryOperation::Type;

// CheckedClause: an OR already known to be a clause (its parent passed).
enum class CnfState { Fresh, CheckedClause, Expanded, JoinDefinition };

// The base drives visit through the friendship below, and work_, values_ and definitions_ come
// from it.
class CnfWalk : public DefinitionQueueWalk<CnfWalk, BooleanExpression, CnfState> {
public:
    explicit CnfWalk(const NewAuxFn& new_aux_fn) : new_aux_fn_(new_aux_fn) {}

    BooleanExpression run(const BooleanExpression& expression) { return runQueued(expression); }

private:
    friend class DefinitionQueueWalk<CnfWalk, BooleanExpression, CnfState>;
    using State = CnfState;

    void visit(const Entry& entry) {
        const BooleanExpression& e = entry.item;
        switch (e.index()) {
            case 0:
            case 4: values_.push_back(e); return;
            case 1:
                // Only Not(Bool) is accepted, and the literal is pushed as a new NOT node over the
                // same operand.
                if (!isNegatedVariable(e)) {
                    throw std::runtime_error("Invalid operation (" + toString(e) + " is not a literal)");
                }
                values_.push_back(UnaryOperation::create(UnaryOperation::Type::NOT, std::get<1>(e)->operand));
                return;
            case 2: visitBinary(entry); return;
            default: visitComparison(std::get<3>(e)); return;
        }
    }

    void visitBinary(const Entry& entry) {
        const BooleanExpression& e = entry.item;
        const auto& node = std::get<2>(e);
        if (entry.state != State::Expanded) {
            // An OR whose parent already passed as a clause is not checked again: in Or(Or(a, b),
            // c) only the outer OR calls is_clause_for_cnf_plus.
            const bool clause = node->type == BT::OR &&
                                (entry.state == State::CheckedClause || is_clause_for_cnf_plus(e));
            if (!clause && node->type != BT::AND) {
                throw std::runtime_error("Invalid operation (" + toString(e) +
                                         " is not a conjunction of clauses)");
            }
            const State operands = clause ? State::CheckedClause : State::Fresh;
            work_.push_back({e, State::Expanded});
            work_.push_back({node->rhs, operands});
            // lhs is pushed last so it is visited first; at Expanded its value lies below that of
            // rhs, hence rhs is popped first.
            work_.push_back({node->lhs, operands});
            return;
        }
        BooleanExpression rhs = popBooleanValue(values_);
        BooleanExpression lhs = popBooleanValue(values_);
        if (node->type == BT::OR) {
            // Every OR value of this walk is a clause, every AND value is not.
            if (isAnd(lhs)) lhs = introduceAuxiliaryImplication(lhs);
            if (isAnd(rhs)) rhs = introduceAuxiliaryImplication(rhs);
        }
        values_.push_back(rebuilt(node, node->type, std::move(lhs), std::move(rhs)));
    }

    void visitComparison(const std::shared_ptr<const PseudoBooleanOperation>& comparison) {
        // An equality is split and walked again as Fresh, so its parts reach the encoding branch
        // below.
        if (comparison->type == PseudoBooleanOperation::Type::EQUAL) {
            work_.push_back({splitEquality(*comparison), State::Fresh});
            return;
        }
        // Each stage replaces the previous one (a large encoding exists at most twice).
        BooleanExpression encoding = encodeComparison(comparison, new_aux_fn_);
        encoding = implicationFreeNnfPlus(encoding, true);
        encoding = nnfPlusToCnfPlusTseitin(encoding, new_aux_fn_);
        // Queued as Fresh, so the encoding's own ANDs and ORs pass the same shape checks and any
        // comparisons in it are encoded in turn.
        work_.push_back({std::move(encoding), State::Fresh});
    }

    BooleanExpression introduceAuxiliaryImplication(const BooleanExpression& sub) {
        // Throws for an empty generator or one that gives no node. For example, the value And(p,
        // q) under Or(x, ·) becomes Or(x, aux), and the conversion of If(aux, And(p, q)) goes to
        // definitions_.
        BooleanExpression aux = drawAuxiliary(new_aux_fn_);
        definitions_.push_back(
            nnfPlusToCnfPlusTseitin(implicationFreeNnfPlus(If(aux, sub), true), new_aux_fn_));
        return aux;
    }

    // A reference, so the walk must not outlive the generator it was built with.
    const NewAuxFn& new_aux_fn_;
};

}  // namespace

// The walk refers to this by-value parameter, which lives until run returns.
BooleanExpression cnfPlusToCnfTseitin(const BooleanExpression& expression, NewAuxFn new_aux_fn) {
    return CnfWalk(new_aux_fn).run(expression);
}
