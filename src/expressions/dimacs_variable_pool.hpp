#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "expressions/expression.hpp"

// Numbers variable names as DIMACS variables (from 1, in order of first use)
// and makes auxiliary variables.
class DimacsVariablePool {
public:
    DimacsVariablePool() = default;

    // The id of a name, given on first use.
    int32_t get_variable(const std::string& name);

    // The expression of a literal, or nothing when its variable has no name.
    std::optional<BooleanExpression> decode_literal(int32_t literal) const;

    // A fresh variable "aux_<n>", n drawn from the process-wide counter and
    // skipping names the pool knows. It gets an id when first converted.
    std::shared_ptr<const Bool> new_aux();

    std::unordered_map<std::string, int32_t> name_to_id;
    std::unordered_map<int32_t, std::string> id_to_name;
    int32_t next_id = 1;
    // The number of auxiliaries this pool has made.
    int32_t aux_counter = 0;
};
