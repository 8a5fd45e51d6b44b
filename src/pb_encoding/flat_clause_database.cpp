#include "pb_encoding/flat_clause_database.hpp"

#include <utility>

FlatClauseDatabase::FlatClauseDatabase(std::shared_ptr<PBConfigClass> config)
    : ClauseDatabase(std::move(config)) {}

void FlatClauseDatabase::addClauseIntern(const std::vector<int>& clause) {
    clauses_.add(clause.data(), clause.data() + clause.size());
}
