#pragma once

#include <cstdint>
#include <unordered_set>
#include <vector>

// Supply of fresh (auxiliary) variables for one encoding run.
class AuxVarManager {
public:
    explicit AuxVarManager(int first);
    AuxVarManager(const AuxVarManager&) = default;
    AuxVarManager& operator=(const AuxVarManager&) = default;
    virtual ~AuxVarManager() = default;

    // A freed variable if any, else the next fresh one. Throws
    // std::runtime_error rather than hand out a variable beyond 2^31 - 1.
    int getVariable();

    void freeVariable(int v);
    void freeVariables(int from, int to);
    void freeVariables(std::vector<int>& vars);

    // The next fresh variable becomes n; freed entries >= n are dropped.
    void resetAuxVarsTo(int n);

    void startRememberReturnedVariables(std::vector<int>* list) { returned_variables = list; }
    void stopRememerReturnedVariables() { returned_variables = nullptr; }

    // The next fresh variable minus one.
    int getBiggestReturnedAuxVar() const { return static_cast<int>(next_var - 1); }

private:
    // Kept wider than a variable so that exhaustion is detected, not wrapped.
    int64_t next_var;
    std::unordered_set<int32_t> free_variables;
    std::vector<int>* returned_variables = nullptr;
};
