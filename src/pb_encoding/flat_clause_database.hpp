#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "pb_encoding/clause_database.hpp"

// A clause database that keeps every clause, in order, in one flat list of
// literals: no allocation per clause.
class FlatClauseDatabase : public ClauseDatabase {
public:
    explicit FlatClauseDatabase(std::shared_ptr<PBConfigClass> config);

    void addClauseIntern(const std::vector<int>& clause) override;

    std::size_t numberOfClauses() const { return ends.size(); }
    // Calls fn(first, last) with the bounds of each clause's literals, in order.
    template <typename Fn>
    void forEachClause(Fn&& fn) const {
        std::size_t begin = 0;
        for (std::size_t end : ends) {
            fn(literals.data() + begin, literals.data() + end);
            begin = end;
        }
    }

private:
    std::vector<int32_t> literals;
    std::vector<std::size_t> ends;  // one past each clause's last literal
};
