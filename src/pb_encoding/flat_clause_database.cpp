/*
 * A sink that appends each clause's literals to one list and records the list's new length as that
 * clause's end.
 */
#include "pb_encoding/flat_clause_database.hpp"

#include <utility>

FlatClauseDatabase::FlatClauseDatabase(std::shared_ptr<PBConfigClass> config)
    : ClauseDatabase(std::move(config)) {}

void FlatClauseDatabase::addClauseIntern(const std::vector<int>& clause) {
    literals.insert(literals.end(), clause.begin(), clause.end());
    ends.push_back(literals.size());
}
