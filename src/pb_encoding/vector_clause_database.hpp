#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <vector>

#include "pb_encoding/clause_database.hpp"

// A clause database that keeps every clause in a list, either its own or
// one that the caller owns (and that must outlive the database).
class VectorClauseDatabase : public ClauseDatabase {
public:
    explicit VectorClauseDatabase(std::shared_ptr<PBConfigClass> config);
    VectorClauseDatabase(std::shared_ptr<PBConfigClass> config, std::vector<std::vector<int32_t>>* clauses);

    std::vector<std::vector<int32_t>>& getClauses() { return *clauses; }
    const std::vector<std::vector<int32_t>>& getClauses() const { return *clauses; }
    // Removes every clause and clears the unsatisfiable flag.
    void clearDatabase();
    void resetInternalUnsatState() { deleteIsSetToUnsatFlag(); }
    // Each clause as " lit" per literal, then " 0\n".
    void printFormula(std::ostream& out) const;

    void addClauseIntern(const std::vector<int>& clause) override;

private:
    std::unique_ptr<std::vector<std::vector<int32_t>>> owned;
    std::vector<std::vector<int32_t>>* clauses;
};
