#pragma once

#include <cstddef>
#include <initializer_list>
#include <vector>

#include "pb_encoding/clause_database.hpp"

namespace PBEnc {

// Adds one clause given as a literal list, through the database's scratch
// list, so that the many short clauses of a network cost no allocation each.
inline void addClauseOf(ClauseDatabase& db, std::initializer_list<int> literals) {
    db.addClauseFrom(literals.begin(), literals.end());
}

// Removes `count` entries (at most all) from the end of the database's
// list of active conditionals.
inline void dropConditionals(ClauseDatabase& db, std::size_t count) {
    auto& active = db.getConditionals();
    for (std::size_t i = 0; i < count && !active.empty(); ++i) active.pop_back();
}

// Activates a constraint's conditionals for its lifetime and removes exactly
// as many entries from the end of the database's list when it ends.
class ConditionalScope {
public:
    ConditionalScope(ClauseDatabase& db, const std::vector<int>& conditionals)
        : db_(db), count_(conditionals.size()) {
        db_.addConditionals(conditionals);
    }
    ~ConditionalScope() { dropConditionals(db_, count_); }
    ConditionalScope(const ConditionalScope&) = delete;
    ConditionalScope& operator=(const ConditionalScope&) = delete;

private:
    ClauseDatabase& db_;
    std::size_t count_;
};

}  // namespace PBEnc
