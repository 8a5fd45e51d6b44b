/*
 * Turns a CNF expression into DIMACS clauses through a DimacsVariablePool. The AND spine is walked
 * with an explicit stack, lhs before rhs, and each non-AND subtree (a group) becomes one clause
 * through groupClause. groupClause numbers variables either straight through the pool
 * (PoolNumbering) or through a cache keyed by node address that lasts one pass (CachedNumbering).
 * forEachClause does this eagerly, while ClausesIterator does it lazily with its own deque of
 * shared subtrees. add_to_container takes the full transformer's group path or transforms first
 * and then calls forEachClause. Any unexpected shape is a runtime error.
 */
#include "expressions/clause_extraction.hpp"

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <vector>

#include "expressions/cnf_groups.hpp"
#include "expressions/full_cnf.hpp"
#include "expressions/node_address_cache.hpp"
#include "expressions/nodes.hpp"

namespace {

// Numbers variables through the pool.
struct PoolNumbering {
    DimacsVariablePool& pool;
    int32_t operator()(const Bool& variable) const { return pool.get_variable(variable.name); }
};

// Numbers variables through the pool, remembering the number of each node
// met: during one pass the nodes stay alive, and a name keeps its number.
class CachedNumbering {
public:
    explicit CachedNumbering(DimacsVariablePool& pool) : pool_(pool) {}

    int32_t operator()(const Bool& variable) {
        // The pool is asked once per node address in a pass; the addresses stay valid because the
        // caller of forEachClause holds the tree for the whole pass.
        return ids_.lookup(&variable, [&] { return pool_.get_variable(variable.name); });
    }

private:
    DimacsVariablePool& pool_;
    expressions_detail::NodeAddressCache<int32_t> ids_;
};

template <typename Numbering>
int32_t negatedVariable(const UnaryOperation& negation, Numbering& number) {
    // The operand must be a Bool; a nested Not or any other node is rejected.
    if (negation.operand.index() != 0) throw std::runtime_error("Invalid CNF (expected Not(Bool)");
    const int32_t id = number(*std::get<0>(negation.operand));
    // Only a seeded pool can hold this id; it has no negation in 32 bits.
    if (id == INT32_MIN) expressions_detail::throwUnnegatableId();
    return -id;
}

template <typename Numbering>
int32_t dimacsLiteral(const BooleanExpression& literal, Numbering& number) {
    // Index 0 is a Bool and 1 a unary node; everything else, constants included, is rejected here,
    // so callers handle constants before reaching a literal.
    switch (literal.index()) {
        case 0: return number(*std::get<0>(literal));
        case 1: {
            const UnaryOperation& negation = *std::get<1>(literal);
            if (negation.type != UnaryOperation::Type::NOT) {
                throw std::runtime_error("Invalid CNF (expected Not)");
            }
            return negatedVariable(negation, number);
        }
        default: throw std::runtime_error("Invalid CNF (expected Bool)");
    }
}

// Appends the literals of a disjunction, left to right; false when a true
// constant satisfies it.
template <typename Numbering>
bool appendDisjunction(const BinaryOperation& disjunction, Numbering& number, Korvanel::Clause& clause) {
    if (disjunction.type != BinaryOperation::Type::OR) throw std::runtime_error("Invalid CNF (expected OR)");
    // rhs is pushed before lhs so lhs pops first, keeping left-to-right order: Or(Or(a, Not b), c)
    // gives [1, -2, 3] when the pool numbers a, b and c as 1, 2 and 3.
    std::vector<const BooleanExpression*> stack{&disjunction.rhs, &disjunction.lhs};
    while (!stack.empty()) {
        const BooleanExpression& e = *stack.back();
        stack.pop_back();
        // A false constant adds nothing; a true one stops at once, leaving the literals already
        // appended in clause for the caller to discard.
        if (e.index() == 4) {
            if (std::get<4>(e)) return false;
            continue;
        }
        // Nested ORs are flattened; any other binary connective inside a clause is an error.
        if (e.index() == 2) {
            const BinaryOperation& node = *std::get<2>(e);
            if (node.type != BinaryOperation::Type::OR) throw std::runtime_error("Invalid CNF (expected OR)");
            stack.push_back(&node.rhs);
            stack.push_back(&node.lhs);
            continue;
        }
        // Anything else must be a literal: a comparison or a non-NOT unary node throws from
        // dimacsLiteral.
        clause.push_back(dimacsLiteral(e, number));
    }
    return true;
}

template <typename Numbering>
void appendNegation(const UnaryOperation& negation, Numbering& number, Korvanel::Clause& clause) {
    if (negation.type != UnaryOperation::Type::NOT) throw std::runtime_error("Unknown unary operation");
    clause.push_back(negatedVariable(negation, number));
}

// The clause of a CNF group that is not a conjunction; false when satisfied.
template <typename Numbering>
bool groupClause(const BooleanExpression& group, Numbering& number, Korvanel::Clause& clause) {
    // Cleared first because callers reuse one buffer across groups.
    clause.clear();
    switch (group.index()) {
        case 0: clause.push_back(number(*std::get<0>(group))); return true;
        case 1: appendNegation(*std::get<1>(group), number, clause); return true;
        case 2: return appendDisjunction(*std::get<2>(group), number, clause);
        case 3: throw std::runtime_error("Invalid CNF");
        // A constant group: true is satisfied and dropped, while false is kept as the empty
        // clause, which no assignment satisfies.
        default: return !std::get<4>(group);
    }
}

// A satisfied clause becomes null; a kept one is moved into its own allocation.
std::unique_ptr<Korvanel::Clause> clauseOrNull(Korvanel::Clause clause, bool kept) {
    return kept ? std::make_unique<Korvanel::Clause>(std::move(clause)) : nullptr;
}

}  // namespace

void expressions_detail::throwUnnegatableId() {
    throw std::runtime_error("Invalid DIMACS id -2147483648 (it cannot be negated)");
}

DimacsVariablePool& expressions_detail::requirePool(const std::shared_ptr<DimacsVariablePool>& pool) {
    if (!pool) throw std::invalid_argument("The variable pool must not be null");
    return *pool;
}

int32_t literalToDimacs(const BooleanExpression& literal, DimacsVariablePool& pool) {
    PoolNumbering number{pool};
    return dimacsLiteral(literal, number);
}

std::unique_ptr<Korvanel::Clause> clauseFromBool(const Bool& variable, DimacsVariablePool& pool) {
    // The positive id is taken straight from the pool, without the -2^31 check that only negated
    // literals need.
    return std::make_unique<Korvanel::Clause>(1, pool.get_variable(variable.name));
}

std::unique_ptr<Korvanel::Clause> clauseFromUnaryOperation(const UnaryOperation& negation,
                                                           DimacsVariablePool& pool) {
    Korvanel::Clause clause;
    PoolNumbering number{pool};
    appendNegation(negation, number, clause);
    // A lone negation can never be satisfied by a constant, so its clause is always kept.
    return clauseOrNull(std::move(clause), true);
}

std::unique_ptr<Korvanel::Clause> disjunctionToClause(const BinaryOperation& disjunction,
                                                      DimacsVariablePool& pool) {
    Korvanel::Clause clause;
    PoolNumbering number{pool};
    const bool kept = appendDisjunction(disjunction, number, clause);
    return clauseOrNull(std::move(clause), kept);
}

bool groupToClause(const BooleanExpression& group, DimacsVariablePool& pool, Korvanel::Clause& clause) {
    PoolNumbering number{pool};
    return groupClause(group, number, clause);
}

void forEachClause(const BooleanExpression& cnf, DimacsVariablePool& pool,
                   const std::function<void(const Korvanel::Clause&)>& add) {
    // pending holds pointers into cnf, so cnf must outlive the loop; the CachedNumbering lives for
    // this pass only.
    std::vector<const BooleanExpression*> pending{&cnf};
    CachedNumbering number(pool);
    Korvanel::Clause clause;
    while (!pending.empty()) {
        const BooleanExpression& e = *pending.back();
        pending.pop_back();
        // Only AND nodes are split; an AND under an OR is left to groupClause, which rejects it.
        if (e.index() == 2 && std::get<2>(e)->type == BinaryOperation::Type::AND) {
            const BinaryOperation& node = *std::get<2>(e);
            pending.push_back(&node.rhs);
            pending.push_back(&node.lhs);
            continue;
        }
        // The same buffer is passed to add each time, so add must not keep the reference past the
        // call.
        if (groupClause(e, number, clause)) add(clause);
    }
}

// Takes one node off pending per step. position counts every node taken, ANDs included, and two
// iterators compare equal only by that count.
void ClausesIterator::Inner::advanceToDisjunction() {
    for (;;) {
        if (pending.empty()) {
            position = -1;
            return;
        }
        // Moved out before the children are pushed; e owns node while node.lhs and node.rhs are
        // copied into pending.
        BooleanExpression e = std::move(pending.back());
        pending.pop_back();
        ++position;
        if (e.index() == 2 && std::get<2>(e)->type == BinaryOperation::Type::AND) {
            const BinaryOperation& node = *std::get<2>(e);
            pending.push_back(node.rhs);
            pending.push_back(node.lhs);
            continue;
        }
        Korvanel::Clause clause;
        const bool kept = groupToClause(e, *pool, clause);
        // A satisfied group leaves current null, and moveToClause then takes further nodes.
        current = clauseOrNull(std::move(clause), kept);
        return;
    }
}

void ClausesIterator::Inner::moveToClause() {
    while (!current && !pending.empty()) advanceToDisjunction();
    // Out of nodes with no clause, position becomes -1 so the iterator equals end().
    if (!current) position = -1;
}

ClausesIterator::Inner& ClausesIterator::Inner::operator++() {
    // current is reset first; otherwise moveToClause would see a clause and not move.
    current.reset();
    moveToClause();
    return *this;
}

ClausesIterator::ClausesIterator(BooleanExpression cnf, std::shared_ptr<DimacsVariablePool> pool)
    : cnf_(std::move(cnf)), pool_(std::move(pool)) {
    // A null pool is rejected here rather than when the first clause is numbered.
    expressions_detail::requirePool(pool_);
}

// Each call starts a fresh walk over cnf_. For the constant true the only group is satisfied,
// position ends at -1 and begin() equals end(); for false it yields one empty clause.
ClausesIterator::Inner ClausesIterator::begin() const {
    Inner it(pool_);
    it.pending.push_back(cnf_);
    it.position = 0;
    it.moveToClause();
    return it;
}

// position -1 is what every finished walk reaches, and equality compares only position.
ClausesIterator::Inner ClausesIterator::end() const { return Inner(pool_); }

void add_to_container(const BooleanExpression& expression, const CnfTransformer& cnf_transformer,
                      Korvanel::ClauseContainer& container, std::shared_ptr<DimacsVariablePool> var_pool) {
    // Checked before the pool, so an empty transformer is reported even when the pool is also
    // null.
    if (!cnf_transformer) throw std::bad_function_call();
    DimacsVariablePool& pool = expressions_detail::requirePool(var_pool);
    // target only matches that exact stored type; a FullCnfTransformer wrapped in another callable
    // takes the general path below.
    if (const auto* full = cnf_transformer.target<FullCnfTransformer>()) {
        // The same clauses, without their conjunction as nodes.
        expressions_detail::CnfGroups groups;
        expressions_detail::modrefCollectGroups(expression, full->new_aux_fn, groups);
        groups.feed(pool, container);
        return;
    }
    // The whole CNF is built once and held in cnf while forEachClause's pointers and address cache
    // refer into it.
    const BooleanExpression cnf = cnf_transformer(expression);
    forEachClause(cnf, pool, [&container](const Korvanel::Clause& clause) { container.add_clause(clause); });
}
