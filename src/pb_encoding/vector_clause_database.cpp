/*
 * Keeps clauses in a vector that is either created and owned here or borrowed from the caller;
 * every later method goes through the clauses pointer, so both cases behave alike.
 */
#include "pb_encoding/vector_clause_database.hpp"

#include <stdexcept>
#include <utility>

VectorClauseDatabase::VectorClauseDatabase(std::shared_ptr<PBConfigClass> config)
    : ClauseDatabase(std::move(config)),
      owned(std::make_unique<std::vector<std::vector<int32_t>>>()),
      clauses(owned.get()) {}

VectorClauseDatabase::VectorClauseDatabase(std::shared_ptr<PBConfigClass> config,
                                           std::vector<std::vector<int32_t>>* clauses)
    : ClauseDatabase(std::move(config)), clauses(clauses) {
    if (clauses == nullptr) throw std::invalid_argument("VectorClauseDatabase: null clause list");
}

void VectorClauseDatabase::addClauseIntern(const std::vector<int>& clause) { clauses->push_back(clause); }

void VectorClauseDatabase::clearDatabase() {
    // Clearing the clauses also drops the unsatisfiable flag, so the flag does not outlive the
    // clauses it came from.
    clauses->clear();
    resetInternalUnsatState();
}

void VectorClauseDatabase::printFormula(std::ostream& out) const {
    for (const auto& clause : *clauses) {
        for (int32_t lit : clause) out << " " << lit;
        out << " 0\n";
    }
}
