/*
 * Hands out variable numbers, taking the smallest freed one first and otherwise the counter
 * next_var. Each number handed out is also appended to returned_variables when that vector is set.
 */
#include "pb_encoding/aux_var_manager.hpp"

#include <cstdint>
#include <limits>
#include <stdexcept>

AuxVarManager::AuxVarManager(int first) : next_var(first) {}

int AuxVarManager::getVariable() {
    int var;
    if (!free_variables.empty()) {
        auto first = free_variables.begin();
        var = *first;
        free_variables.erase(first);
    } else {
        // Throws instead of casting a counter past the int32 range into a wrong variable number.
        if (next_var > std::numeric_limits<int32_t>::max())
            throw std::runtime_error("AuxVarManager: no variable left below 2^31");
        var = static_cast<int>(next_var);
        ++next_var;
    }
    if (returned_variables != nullptr) returned_variables->push_back(var);
    return var;
}

void AuxVarManager::freeVariable(int v) { free_variables.insert(v); }

void AuxVarManager::freeVariables(int from, int to) {
    // Counting in int64 keeps the loop from overflowing when to is the int maximum.
    for (int64_t v = from; v <= to; ++v) freeVariable(static_cast<int>(v));
}

void AuxVarManager::freeVariables(std::vector<int>& vars) {
    for (int v : vars) freeVariable(v);
}

// Freed numbers at or above n would be handed out again by the reset counter, so they are dropped
// to avoid duplicates.
void AuxVarManager::resetAuxVarsTo(int n) {
    next_var = n;
    for (auto entry = free_variables.begin(); entry != free_variables.end();) {
        if (*entry >= n)
            entry = free_variables.erase(entry);
        else
            ++entry;
    }
}
