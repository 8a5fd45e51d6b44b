#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "pb_encoding/flat_hash_map.hpp"

class ClauseDatabase;
class AuxVarManager;

namespace PBEnc {

// Cardinality networks as clauses: sorters turn literals into a sorted unary
// count, mergers combine two sorted sequences; both may be cut off after k
// outputs. `sort` and `merge` pick a construction by clause count.
class Sorting {
public:
    enum ImplicationDirection : int32_t { FORWARD = 0, BACKWARD = 1, BOTH_WAYS = 2 };
    // Which clauses a direction asks for; any other value asks for none.
    static bool forwardClauses(ImplicationDirection d) { return d == FORWARD || d == BOTH_WAYS; }
    static bool backwardClauses(ImplicationDirection d) { return d == BACKWARD || d == BOTH_WAYS; }

    using Lits = std::vector<int>;

    // Keys of the memoised costs: (outputs m, inputs n), with the split l of
    // the inputs, and (outputs c, first size a, second size b).
    struct SorterKey {
        int m, n;
        bool operator==(const SorterKey& o) const { return m == o.m && n == o.n; }
        uint64_t hash() const { return hashWords(static_cast<uint32_t>(m), static_cast<uint32_t>(n)); }
    };
    struct SplitKey {
        int m, n, l;
        bool operator==(const SplitKey& o) const { return m == o.m && n == o.n && l == o.l; }
        uint64_t hash() const {
            return hashWords(static_cast<uint32_t>(m), static_cast<uint32_t>(n), static_cast<uint32_t>(l));
        }
    };
    struct MergerKey {
        int c, a, b;
        bool operator==(const MergerKey& o) const { return c == o.c && a == o.a && b == o.b; }
        uint64_t hash() const {
            return hashWords(static_cast<uint32_t>(c), static_cast<uint32_t>(a), static_cast<uint32_t>(b));
        }
    };

    // Process-wide: the counter sorter's variable grid and the memoised costs
    // of the recursive constructions (keys ignore the direction).
    static std::vector<std::vector<int>> s_auxs;
    static FlatHashMap<SorterKey, int64_t> recursive_sorter_values;
    static FlatHashMap<SplitKey, int64_t> recursive_sorter_l_values;
    static FlatHashMap<MergerKey, int64_t> recursive_merger_values;

    // The clauses and fresh variables a network adds, and the number of
    // outputs it returns.
    struct NetworkSize {
        int64_t clauses = 0;
        int64_t variables = 0;
        int outputs = 0;
    };
    // What sort and merge add and return for inputs of the given sizes,
    // counted without building: the same constructions, chosen through the
    // same cost-table queries in the same order.
    static NetworkSize sortSize(int k, int n, ImplicationDirection direction);
    static NetworkSize mergeSize(int k, int a, int b, ImplicationDirection direction);

    // The construction that sort takes for n >= 3 inputs and m <= n outputs,
    // and whether merge takes the direct merger for c outputs: by cost in the
    // forward direction, the recursive one otherwise.
    enum class SorterKind { COUNTER, DIRECT, RECURSIVE };
    static SorterKind sorterKind(int m, int n, ImplicationDirection direction);
    static bool mergesDirectly(int c, int a, int b, ImplicationDirection direction) {
        return direction == FORWARD &&
               direct_merger_value(c, a, b, FORWARD) < recursive_merger_value(c, a, b, FORWARD);
    }

    // The last steps of recursive_merger, which has merged the odd-position
    // inputs into p outputs P and the even ones into q outputs Q and taken
    // P[0] as its first output: two(i) compares P[i] with Q[i - 1] into two
    // outputs, one(i) into one; take(fromP) appends the last output of P, or
    // of Q, as it is. Stops at c outputs; returns the number of outputs.
    template <typename Two, typename One, typename Take>
    static int combineMerged(int c, std::size_t p, std::size_t q, Two two, One one, Take take) {
        int length = 1;
        for (std::size_t i = 1; i < p; ++i) {
            if (i - 1 >= q) {
                take(true);
                return length + 1;
            }
            if (length + 2 > c) {
                if (length + 1 != c) return length;
                one(i);
                return c;
            }
            two(i);
            length += 2;
            if (length == c) return c;
        }
        if (p - 1 >= q) return length;
        take(false);
        return length + 1;
    }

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
    // The split of n inputs that recursive_sorter takes: above 100 inputs the
    // half, else the first cheapest by the measured costs.
    static int recursive_sorter_split(int k, int n, ImplicationDirection direction);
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
