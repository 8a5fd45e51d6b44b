/*
 * Converts an NNF+ Boolean expression into CNF+, either by distributing OR over AND or, when an
 * auxiliary factory is given, by naming conjunctions with fresh auxiliaries. run first tries
 * convertedDirectly, which handles input that is already CNF-shaped and a literal ORed with a CNF
 * without any walk. Anything else goes through CnfPlusWalk, whose visit is driven by the
 * DefinitionQueueWalk base over the work_ stack and leaves converted subexpressions on values_.
 * The OR case picks the strategy: orDistribute pushes the distributed form back for another pass,
 * while orTseitin produces final clauses and records each auxiliary's definition in definitions_.
 */
#include "expressions/cnf_plus.hpp"

#include <optional>
#include <vector>

#include "expressions/auxiliary_variables.hpp"
#include "expressions/definition_queue_walk.hpp"
#include "expressions/expression_kinds.hpp"
#include "expressions/flattening.hpp"
#include "expressions/nnf_plus_preparation.hpp"
#include "expressions/value_stack.hpp"

using namespace expressions_detail;

namespace {

using BT = BinaryOperation::Type;

// The operands of the maximal AND chain of a conjunction, left to right.
std::vector<BooleanExpression> conjuncts(const BooleanExpression& conjunction) {
    // Precondition: the argument holds a BinaryOperation, since std::get throws otherwise; every
    // caller here has already tested it with isAnd.
    return flattenBinaryOperation(std::get<2>(conjunction));
}

// The conjunction of disjunction(ci) over the non-empty conjuncts, built
// from the last ci to the first.
template <typename Disjunction>
BooleanExpression joinedFromLast(const std::vector<BooleanExpression>& c, Disjunction disjunction) {
    // c must not be empty, as c.back() and c.size() - 1 would then be undefined.
    BooleanExpression result = disjunction(c.back());
    // With three conjuncts, i takes 1 and then 0, so the result is And(And(d(c2), d(c1)), d(c0)):
    // left-nested, with the last conjunct leftmost.
    for (size_t i = c.size() - 1; i-- > 0;) {
        result = BinaryOperation::create(BinaryOperation::Type::AND, std::move(result), disjunction(c[i]));
    }
    return result;
}

// Or(l, r) with l a conjunction: the conjunction of Or(ci, r).
BooleanExpression distributeOverLeft(const BooleanExpression& l, const BooleanExpression& r) {
    // Each ci stays on the left of its OR, which keeps the operand order of the original Or(l, r).
    return joinedFromLast(conjuncts(l), [&r](const BooleanExpression& ci) { return Or(ci, r); });
}

// Or(l, r) with r a conjunction, keeping l on the left of every OR.
BooleanExpression distributeOverRight(const BooleanExpression& l, const BooleanExpression& r) {
    return distributeLiteral(l, conjuncts(r));
}

}  // namespace

BooleanExpression expressions_detail::distributeLiteral(const BooleanExpression& l,
                                                        const std::vector<BooleanExpression>& conjuncts) {
    // Example: l = x and conjuncts [a, b|c] give And(Or(x, b|c), Or(x, a)).
    return joinedFromLast(conjuncts, [&l](const BooleanExpression& ci) { return Or(l, ci); });
}

bool expressions_detail::isCnfShaped(const BooleanExpression& expression) {
    // Each entry pairs a node with whether an OR lies above it on its path; the explicit stack
    // means a deep expression does not deepen the call stack.
    std::vector<std::pair<const BooleanExpression*, bool>> stack{{&expression, false}};
    while (!stack.empty()) {
        const auto [e, insideOr] = stack.back();
        stack.pop_back();
        if (isPlainLiteral(*e)) continue;
        const bool conjunction = isAnd(*e);
        // Fails on an AND below an OR and on any non-literal node that is neither AND nor OR; for
        // example (a|b)&c passes, while a|(b&c) fails at the inner AND.
        if ((conjunction && insideOr) || (!conjunction && !isOr(*e))) return false;
        const BinaryOperation& node = *std::get<2>(*e);
        // Children of an OR are marked insideOr and children of an AND are not, which is enough
        // because an AND reached here is never below an OR; lhs is pushed last, so it is checked
        // first.
        stack.emplace_back(&node.rhs, !conjunction);
        stack.emplace_back(&node.lhs, !conjunction);
    }
    return true;
}

bool expressions_detail::isClauseShaped(const BooleanExpression& expression) {
    // With no AND at the top, the root is a literal or an OR, and isCnfShaped then forbids any AND
    // below it.
    return !isAnd(expression) && isCnfShaped(expression);
}

namespace {

// A copy of a CNF-shaped expression with a new node for every operation,
// as the conversion builds it.
BooleanExpression freshCopy(const BooleanExpression& expression) {
    // Post-order rebuild: a binary node is visited twice, first to push its operands and then,
    // expanded, to combine the two values they left on values.
    std::vector<std::pair<const BooleanExpression*, bool>> work{{&expression, false}};
    std::vector<BooleanExpression> values;
    while (!work.empty()) {
        const auto [e, expanded] = work.back();
        work.pop_back();
        if (e->index() == 1) {
            const UnaryOperation& node = *std::get<1>(*e);
            // A unary node gets a new node but keeps its operand; in CNF-shaped input a unary node
            // can only be a plain literal, so nothing below it needs rebuilding.
            values.push_back(UnaryOperation::create(node.type, node.operand));
        } else if (e->index() == 2) {
            const BinaryOperation& node = *std::get<2>(*e);
            if (!expanded) {
                work.emplace_back(e, true);
                work.emplace_back(&node.rhs, false);
                work.emplace_back(&node.lhs, false);
                continue;
            }
            // rhs was pushed onto work last and so finished last, which puts its value on top.
            BooleanExpression rhs = std::move(values.back());
            values.pop_back();
            BooleanExpression lhs = std::move(values.back());
            values.pop_back();
            values.push_back(BinaryOperation::create(node.type, std::move(lhs), std::move(rhs)));
        } else {
            // Leaves and all other alternatives are pushed as the same value.
            values.push_back(*e);
        }
    }
    // Once work is empty, values holds exactly one entry, the root's copy.
    return std::move(values.back());
}

// Where the conversion only copies.
enum class Input { Shared, OwnNodes };

// With OwnNodes the input's nodes go into the result unchanged; with Shared the caller's nodes are
// left alone and the result gets new ones.
BooleanExpression copied(const BooleanExpression& expression, Input input) {
    return input == Input::OwnNodes ? expression : freshCopy(expression);
}

// The conversion of an expression that needs no walk: a CNF-shaped one is
// copied; with Tseitin, Or(literal, CNF) is distributed over the copied
// clauses, as the walk does it.
std::optional<BooleanExpression> convertedDirectly(const BooleanExpression& expression, bool tseitin,
                                                   Input input) {
    // Returns nullopt whenever the walk is needed.
    if (isCnfShaped(expression)) return copied(expression, input);
    // Without Tseitin, only CNF-shaped input takes this path.
    if (!tseitin || !isOr(expression)) return std::nullopt;
    const BinaryOperation& node = *std::get<2>(expression);
    // Example: Or(x, (a|b) & c) qualifies, while Or(x|y, c & d) does not, because its left side is
    // no plain literal.
    if (!isPlainLiteral(node.lhs) || !isAnd(node.rhs) || !isCnfShaped(node.rhs)) return std::nullopt;
    const BooleanExpression l = copied(node.lhs, input);
    // With OwnNodes the clauses are reused directly; with Shared each ci is freshly copied, while
    // the single copy of l goes into every OR.
    if (input == Input::OwnNodes) return distributeLiteral(l, conjuncts(node.rhs));
    return joinedFromLast(conjuncts(node.rhs),
                          [&l](const BooleanExpression& ci) { return Or(l, freshCopy(ci)); });
}

enum class CnfPlusState { Fresh, Expanded, JoinDefinition };

class CnfPlusWalk : public DefinitionQueueWalk<CnfPlusWalk, IntegerExpression, CnfPlusState> {
public:
    // A null new_aux_fn selects distribution and a non-null one selects Tseitin; the pointed-to
    // function must outlive run.
    explicit CnfPlusWalk(const NewAuxFn* new_aux_fn, Input input = Input::Shared)
        : new_aux_fn_(new_aux_fn), input_(input) {}

    BooleanExpression run(const BooleanExpression& expression) {
        if (std::optional<BooleanExpression> result =
                convertedDirectly(expression, new_aux_fn_ != nullptr, input_)) {
            return std::move(*result);
        }
        return runQueued(expression);
    }

private:
    friend class DefinitionQueueWalk<CnfPlusWalk, IntegerExpression, CnfPlusState>;
    using State = CnfPlusState;

    // A Fresh entry schedules its operands and an Expanded one combines their values from values_;
    // integer constants and Boolean leaves are final, and the remaining node kinds other than
    // binary Boolean ones are rebuilt through rebuildStep.
    void visit(const Entry& entry) {
        const IntegerExpression& item = entry.item;
        const bool expanded = entry.state == State::Expanded;
        switch (item.index()) {
            case 0: values_.push_back(item); return;
            case 2: rebuildStep(expanded, std::get<2>(item), values_, scheduler(item)); return;
            case 3: rebuildStep(expanded, std::get<3>(item), values_, scheduler(item)); return;
            default: break;
        }
        const BooleanExpression& e = std::get<1>(item);
        switch (e.index()) {
            case 1: rebuildStep(expanded, std::get<1>(e), values_, scheduler(item)); return;
            case 2: {
                const auto& node = std::get<2>(e);
                if (!expanded) {
                    // Only AND and OR are valid binary nodes in NNF+; XOR, IF and IFF end in
                    // throwInvalidNnfPlus.
                    if (node->type != BT::AND && node->type != BT::OR) {
                        throwInvalidNnfPlus(e);
                    }
                    scheduler(item)(node->lhs, node->rhs);
                    return;
                }
                // The right operand finished last, so its value is on top of values_.
                BooleanExpression r = popBooleanValue(values_);
                BooleanExpression l = popBooleanValue(values_);
                // Both operands are already CNF, so their AND is CNF and needs no further step.
                if (node->type == BT::AND) {
                    values_.push_back(rebuilt(node, BT::AND, std::move(l), std::move(r)));
                } else if (new_aux_fn_) {
                    orTseitin(node, std::move(l), std::move(r));
                } else {
                    orDistribute(node, std::move(l), std::move(r));
                }
                return;
            }
            case 3: rebuildStep(expanded, std::get<3>(e), values_, scheduler(item)); return;
            default: values_.push_back(item); return;
        }
    }

    // Schedules the operands of an item (the left one finished first), then
    // the item again, expanded.
    struct Scheduler {
        CnfPlusWalk& walk;
        const IntegerExpression& item;

        void operator()(const IntegerExpression& operand) const {
            // The operand is pushed above the item, so the item comes back only after the
            // operand's value is on values_.
            walk.work_.push_back({item, State::Expanded});
            walk.work_.push_back({operand, State::Fresh});
        }
        void operator()(const IntegerExpression& lhs, const IntegerExpression& rhs) const {
            walk.work_.push_back({item, State::Expanded});
            walk.work_.push_back({rhs, State::Fresh});
            walk.work_.push_back({lhs, State::Fresh});
        }
    };
    Scheduler scheduler(const IntegerExpression& item) { return {*this, item}; }

    void orDistribute(const std::shared_ptr<const BinaryOperation>& node, BooleanExpression l,
                      BooleanExpression r) {
        // The result goes back onto work_ as Fresh rather than onto values_, because the new ORs
        // may still hold a conjunction on their other side. Example: l = a&b and r = c&d give
        // Or(a&b, d) and Or(a&b, c); the next pass distributes each of these over the left, ending
        // in four two-literal clauses.
        if (isAnd(r)) {
            work_.push_back({distributeOverRight(l, r), State::Fresh});
        } else if (isAnd(l)) {
            work_.push_back({distributeOverLeft(l, r), State::Fresh});
        } else {
            // Neither side is a conjunction, so the OR of two clauses is itself a clause.
            values_.push_back(rebuilt(node, BT::OR, std::move(l), std::move(r)));
        }
    }

    // Converted operands are final, so the distributed forms need no
    // second conversion: each of their ORs has a literal on one side.
    void orTseitin(const std::shared_ptr<const BinaryOperation>& node, BooleanExpression l,
                   BooleanExpression r) {
        // Example: with l = a&b and r = c&d, r is no plain literal, so l becomes an auxiliary x
        // with x <-> a&b recorded; on the next round r is an AND and l a literal, giving Or(x, d)
        // and Or(x, c). At most one auxiliary is drawn per OR, and the loop ends by the second
        // round.
        for (;;) {
            if (isAnd(l)) {
                if (isPlainLiteral(r)) {
                    values_.push_back(distributeOverLeft(l, r));
                    return;
                }
                l = introduceAuxiliary(l);
                continue;
            }
            if (isAnd(r)) {
                if (isPlainLiteral(l)) {
                    values_.push_back(distributeOverRight(l, r));
                    return;
                }
                r = introduceAuxiliary(r);
                continue;
            }
            values_.push_back(rebuilt(node, BT::OR, std::move(l), std::move(r)));
            return;
        }
    }

    BooleanExpression introduceAuxiliary(const BooleanExpression& sub) {
        BooleanExpression aux = drawAuxiliary(*new_aux_fn_);
        // The definition is turned into implication-free NNF+ before it is queued, so definitions_
        // holds the same kind of input this walk accepts.
        definitions_.push_back(implicationFreeNnfPlus(Iff(aux, sub), true));
        return aux;
    }

    const NewAuxFn* new_aux_fn_;
    Input input_;
};

}  // namespace

BooleanExpression nnfPlusToCnfPlus(const BooleanExpression& expression) {
    // nullptr disables auxiliaries, so only distribution is used.
    return CnfPlusWalk(nullptr).run(expression);
}

BooleanExpression nnfPlusToCnfPlusTseitin(const BooleanExpression& expression, NewAuxFn new_aux_fn) {
    // The address of the by-value parameter stays valid for the whole run call.
    return CnfPlusWalk(&new_aux_fn).run(expression);
}

BooleanExpression expressions_detail::nnfPlusToCnfPlusTseitinOfOwnNodes(const BooleanExpression& expression,
                                                                      NewAuxFn new_aux_fn) {
    // OwnNodes lets the direct path return the input's clauses instead of copies.
    return CnfPlusWalk(&new_aux_fn, Input::OwnNodes).run(expression);
}
