#include "expressions/dimacs_variable_pool.hpp"

#include <cstdint>
#include <stdexcept>

#include "expressions/auxiliary_variables.hpp"
#include "expressions/nodes.hpp"

int32_t DimacsVariablePool::get_variable(const std::string& name) {
    auto it = name_to_id.find(name);
    if (it != name_to_id.end()) return it->second;
    // After the largest id has been given out, next_id is left below 1.
    if (next_id < 1) throw std::runtime_error("The variable pool has no DIMACS id left");
    const int32_t id = next_id;
    name_to_id.emplace(name, id);
    id_to_name[id] = name;
    next_id = id == INT32_MAX ? INT32_MIN : id + 1;
    return id;
}

std::optional<BooleanExpression> DimacsVariablePool::decode_literal(int32_t literal) const {
    const int32_t variable = literal < 0 && literal != INT32_MIN ? -literal : literal;
    auto it = id_to_name.find(variable);
    if (it == id_to_name.end()) return std::nullopt;
    BooleanExpression variableExpression = Bool::create(it->second);
    if (literal > 0) return variableExpression;
    return Not(variableExpression);
}

std::shared_ptr<const Bool> DimacsVariablePool::new_aux() {
    if (aux_counter == INT32_MAX) {
        throw std::runtime_error("The variable pool has no auxiliary variable left (its counter is at its maximum)");
    }
    std::string name;
    do {
        name = auxiliaryName(nextAuxiliaryNumber());
    } while (name_to_id.count(name) != 0);
    ++aux_counter;
    return Bool::create(std::move(name));
}
