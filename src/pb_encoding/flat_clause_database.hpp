#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "pb_encoding/clause_database.hpp"
#include "pb_encoding/flat_clauses.hpp"

// A clause database that keeps every clause, in order, in one flat list of
// literals: no allocation per clause.
class FlatClauseDatabase : public ClauseDatabase {
public:
    explicit FlatClauseDatabase(std::shared_ptr<PBConfigClass> config);

    void addClauseIntern(const std::vector<int>& clause) override;

    // Hands the clauses over, leaving the database without any.
    FlatClauses release() { return std::move(clauses_); }

private:
    FlatClauses clauses_;
};
