#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>

#include <korvanel/clause.hpp>
#include <korvanel/clause_container.hpp>

#include "expressions/dimacs_variable_pool.hpp"
#include "expressions/expression.hpp"

namespace expressions_detail {
// The pool behind a shared pointer; a null pointer is an invalid-argument error.
DimacsVariablePool& requirePool(const std::shared_ptr<DimacsVariablePool>& pool);
// The runtime error for the id -2^31 met negated: its negation is no 32-bit literal.
[[noreturn]] void throwUnnegatableId();
}  // namespace expressions_detail

// A variable or its negation as a DIMACS literal, numbered by the pool.
int32_t literalToDimacs(const BooleanExpression& literal, DimacsVariablePool& pool);

std::unique_ptr<Korvanel::Clause> clauseFromBool(const Bool& variable, DimacsVariablePool& pool);
std::unique_ptr<Korvanel::Clause> clauseFromUnaryOperation(const UnaryOperation& negation,
                                                           DimacsVariablePool& pool);

// The clause of a disjunction of literals and constants, left to right; null
// when a true constant satisfies it.
std::unique_ptr<Korvanel::Clause> disjunctionToClause(const BinaryOperation& disjunction,
                                                      DimacsVariablePool& pool);

// The clause of a CNF group that is not a conjunction (a literal, a
// constant or a disjunction), written into `clause`; false when a true
// constant satisfies it.
bool groupToClause(const BooleanExpression& group, DimacsVariablePool& pool, Korvanel::Clause& clause);

// Calls `add` with each clause of a CNF expression in the order and with the
// numbering of ClausesIterator, reusing one clause.
void forEachClause(const BooleanExpression& cnf, DimacsVariablePool& pool,
                   const std::function<void(const Korvanel::Clause&)>& add);

// The clauses of a CNF expression, one at a time, left to right; satisfied
// clauses are skipped and the literals are numbered as each clause is reached.
class ClausesIterator {
public:
    class Inner {
    public:
        Inner(const Inner&) = delete;
        Inner& operator=(const Inner&) = delete;
        Inner(Inner&&) = default;
        Inner& operator=(Inner&&) = default;

        const Korvanel::Clause& operator*() const { return *current; }
        const Korvanel::Clause* operator->() const { return current.get(); }
        Inner& operator++();
        bool operator==(const Inner& other) const { return position == other.position; }
        bool operator!=(const Inner& other) const { return position != other.position; }

        void advanceToDisjunction();

        std::deque<BooleanExpression> pending;
        std::unique_ptr<Korvanel::Clause> current;
        // Nodes taken from pending so far; -1 at the end.
        int64_t position = -1;
        std::shared_ptr<DimacsVariablePool> pool;

    private:
        friend class ClausesIterator;
        explicit Inner(std::shared_ptr<DimacsVariablePool> pool_) : pool(std::move(pool_)) {}
        void moveToClause();
    };

    ClausesIterator(BooleanExpression cnf, std::shared_ptr<DimacsVariablePool> pool);

    Inner begin() const;
    Inner end() const;

private:
    BooleanExpression cnf_;
    std::shared_ptr<DimacsVariablePool> pool_;
};

// Transforms the expression once and adds each resulting clause to the container.
void add_to_container(const BooleanExpression& expression, const CnfTransformer& cnf_transformer,
                      Korvanel::ClauseContainer& container, std::shared_ptr<DimacsVariablePool> var_pool);
