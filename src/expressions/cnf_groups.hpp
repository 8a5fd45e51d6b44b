#pragma once

#include <variant>
#include <vector>

#include <korvanel/clause_container.hpp>

#include "expressions/dimacs_variable_pool.hpp"
#include "expressions/encoded_clauses.hpp"
#include "expressions/expression.hpp"

namespace expressions_detail {

// Where the full conversion puts its CNF groups, in order.
class CnfGroupSink {
public:
    virtual ~CnfGroupSink() = default;

    virtual void add(BooleanExpression group) = 0;
    // The group Or(literal, c) joined by AND from the last clause c of
    // `clauses` to the first (at least one clause).
    virtual void addDistributed(const BooleanExpression& literal, EncodedClauses clauses) = 0;
    // How the encodings of distributed groups are to keep their auxiliaries.
    virtual AuxiliaryForm auxiliaryForm() const = 0;
};

// The groups of one full conversion held for a clause container: a
// distributed group stays in the encoder's numbers, a few bytes per literal,
// and its clauses are numbered straight from there.
class CnfGroups : public CnfGroupSink {
public:
    void add(BooleanExpression group) override;
    void addDistributed(const BooleanExpression& literal, EncodedClauses clauses) override;
    AuxiliaryForm auxiliaryForm() const override { return AuxiliaryForm::Names; }

    // Adds the clauses of every group to the container, in order, numbered
    // by the pool as add_to_container numbers those of the conjunction of
    // the groups. Each group is released once it has been added.
    void feed(DimacsVariablePool& pool, Korvanel::ClauseContainer& container);

private:
    struct Distributed {
        BooleanExpression literal;
        EncodedClauses clauses;
    };
    std::vector<std::variant<BooleanExpression, Distributed>> groups_;
};

}  // namespace expressions_detail
