/*
 * Turns (name, id) entries into a DimacsVariablePool, checking each id and setting the pool's next
 * id to one above the largest seen.
 */
#include "python/modelling/variable_pool_seeding.hpp"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace {

template <typename Entries>
DimacsVariablePool seed(const Entries& entries) {
    DimacsVariablePool pool;
    // With no entries the loop never runs and next_id stays 1.
    int64_t next_id = 1;
    for (const auto& [name, id] : entries) {
        // 0 and negative numbers are literals of no variable or of another
        // variable's negation, never a variable's id.
        if (id < 1)
            throw std::invalid_argument("DIMACS id " + std::to_string(id) + " of '" + name +
                                        "' is below 1: variable ids start at 1");
        // Computed in 64 bits: ids 3 and 7 give 8, while 2147483647 gives 2147483648 and fails the
        // check below.
        next_id = std::max<int64_t>(next_id, int64_t{id} + 1);
        if (next_id > std::numeric_limits<int32_t>::max())
            throw std::invalid_argument("DIMACS id " + std::to_string(id) +
                                        " leaves no id for new variables in the pool");
        pool.assign(name, id);
    }
    // The check inside the loop keeps this value within int32_t.
    pool.next_id = static_cast<int32_t>(next_id);
    return pool;
}

}  // namespace

DimacsVariablePool seededPool(const std::vector<std::pair<std::string, int32_t>>& pairs) { return seed(pairs); }

DimacsVariablePool seededPool(const std::unordered_map<std::string, int32_t>& mapping) { return seed(mapping); }
