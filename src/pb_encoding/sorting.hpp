#pragma once

#include <cstdint>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

class ClauseDatabase;
class AuxVarManager;

namespace PBEnc {

// Cardinality networks as clauses: sorters turn literals into a sorted unary
// count, mergers combine two sorted sequences; both may be cut off after k
// outputs. `sort` and `merge` pick a construction by clause count.
class Sorting {
public:
    enum ImplicationDirection : int32_t { FORWARD = 0, BACKWARD = 1, BOTH_WAYS = 2 };

    using Lits = std::vector<int>;

    // Process-wide: the counter sorter's variable grid and the memoised costs
    // of the recursive constructions (keys ignore the direction).
    static std::vector<std::vector<int>> s_auxs;
    static std::map<std::pair<int, int>, int64_t> recursive_sorter_values;
    static std::map<std::tuple<int, int, int>, int64_t> recursive_sorter_l_values;
    static std::map<std::tuple<int, int, int>, int64_t> recursive_merger_values;

    static void sort(int k, const Lits& input, ClauseDatabase& formula, AuxVarManager& auxvars,
                     Lits& output, ImplicationDirection direction);
    static void merge(int k, const Lits& first, const Lits& second, ClauseDatabase& formula,
                      AuxVarManager& auxvars, Lits& output, ImplicationDirection direction);

    static void direct_sorter(int k, const Lits& input, ClauseDatabase& formula,
                              AuxVarManager& auxvars, Lits& output, ImplicationDirection direction);
    static void counter_sorter(int k, const Lits& input, ClauseDatabase& formula,
                               AuxVarManager& auxvars, Lits& output, ImplicationDirection direction);
    static void recursive_sorter(int k, const Lits& input, ClauseDatabase& formula,
                                 AuxVarManager& auxvars, Lits& output,
                                 ImplicationDirection direction);
    static void recursive_sorter(int k, int l, const Lits& input, ClauseDatabase& formula,
                                 AuxVarManager& auxvars, Lits& output,
                                 ImplicationDirection direction);
    static void direct_merger(int k, const Lits& first, const Lits& second,
                              ClauseDatabase& formula, AuxVarManager& auxvars, Lits& output,
                              ImplicationDirection direction);
    static void recursive_merger(int c, const Lits& first, int a, const Lits& second, int b,
                                 ClauseDatabase& formula, AuxVarManager& auxvars, Lits& output,
                                 ImplicationDirection direction);

    static int64_t value_function(int64_t clauses, int64_t variables);
    static int64_t direct_sorter_value(int m, int n, ImplicationDirection direction);
    static int64_t counter_sorter_value(int m, int n, ImplicationDirection direction);
    static int64_t direct_merger_value(int c, int a, int b, ImplicationDirection direction);
    static int64_t recursive_sorter_value(int m, int n, ImplicationDirection direction);
    static int64_t recursive_sorter_value(int m, int n, int l, ImplicationDirection direction);
    static int64_t recursive_merger_value(int c, int a, int b, ImplicationDirection direction);
};

}  // namespace PBEnc
