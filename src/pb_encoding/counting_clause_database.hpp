#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "pb_encoding/clause_database.hpp"

// A clause database that only counts the clauses it receives.
class CountingClauseDatabase : public ClauseDatabase {
public:
    explicit CountingClauseDatabase(std::shared_ptr<PBConfigClass> config);

    void clearDataBase() { number_of_clauses = 0; }
    uint64_t getNumberOfClauses() const { return number_of_clauses; }

    void addClauseIntern(const std::vector<int>& clause) override;

private:
    uint64_t number_of_clauses = 0;
};

// What constructing a counting database does besides counting: its
// configuration becomes the formula layer's (see ClauseDatabase). Estimates
// that count a trial encoding without running it call this in place of the
// database they do without, so that they leave the same state behind.
void standInForCountingDatabase(std::shared_ptr<PBConfigClass> config);
