/*
 * A sink that only counts the clauses it receives, empty ones included. The free function repeats
 * the constructor's one side effect: it sets the formula layer's configuration.
 */
#include "pb_encoding/counting_clause_database.hpp"

#include <utility>

#include "pb_encoding/formula_class.hpp"

CountingClauseDatabase::CountingClauseDatabase(std::shared_ptr<PBConfigClass> config)
    : ClauseDatabase(std::move(config)) {}

void CountingClauseDatabase::addClauseIntern(const std::vector<int>&) { ++number_of_clauses; }

void standInForCountingDatabase(std::shared_ptr<PBConfigClass> config) {
    FormulaClass::config = std::move(config);
}
