#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "expressions/dimacs_variable_pool.hpp"

// A pool holding the given ids, applied in order: a later pair replaces the
// id of its name and the name of its id; the next id is one above the largest
// seeded id (at least 1), the auxiliary counter 0. An id below 1, and an id
// that leaves no id for new names (2147483647), is an invalid-argument error.
DimacsVariablePool seededPool(const std::vector<std::pair<std::string, int32_t>>& pairs);

// The same over the entries of a hash map, in its own iteration order.
DimacsVariablePool seededPool(const std::unordered_map<std::string, int32_t>& mapping);
