#include "pb_encoding/counting_clause_database.hpp"

#include <utility>

CountingClauseDatabase::CountingClauseDatabase(std::shared_ptr<PBConfigClass> config)
    : ClauseDatabase(std::move(config)) {}

void CountingClauseDatabase::addClauseIntern(const std::vector<int>&) { ++number_of_clauses; }
