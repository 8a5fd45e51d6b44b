#pragma once

#include <cstdint>

namespace Korvanel {

// The answer of a MaxSAT solve call.
enum class MAXSAT_ANSWER : uint32_t {
    UNKNOWN = 0,        // no feasible solution found, hard clauses not decided
    SATISFIABLE = 1,    // feasible solution found, not proven optimal
    UNSATISFIABLE = 2,  // the hard clauses are unsatisfiable
    OPTIMAL = 3,        // the solution found is proven optimal
};

}  // namespace Korvanel
