// Cost model of the sorting and merging networks: the closed formulas, the
// memoised costs of the recursive constructions, the choice of construction
// they make, and the sizes of networks counted without building them.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <memory>

#include "pb_encoding/counting_clause_database.hpp"
#include "pb_encoding/pb_config_class.hpp"
#include "pb_encoding/sorting.hpp"

namespace PBEnc {

FlatHashMap<Sorting::SorterKey, int64_t> Sorting::recursive_sorter_values;
FlatHashMap<Sorting::SplitKey, int64_t> Sorting::recursive_sorter_l_values;
FlatHashMap<Sorting::MergerKey, int64_t> Sorting::recursive_merger_values;

namespace {

using Direction = Sorting::ImplicationDirection;
using Size = Sorting::NetworkSize;

constexpr int64_t kNeverChoose = std::numeric_limits<int64_t>::max();

Size twoComparator(Direction d) {
    return {(Sorting::forwardClauses(d) ? 3 : 0) + (Sorting::backwardClauses(d) ? 3 : 0), 2, 2};
}

Size oneComparator(Direction d) {
    return {(Sorting::forwardClauses(d) ? 2 : 0) + (Sorting::backwardClauses(d) ? 1 : 0), 1, 1};
}

// The counter sorter with k <= n outputs: 2kn - k^2 forward clauses over
// the variables of a triangle of the k x n grid.
Size counterSorter(int k, int n, Direction d) {
    const int64_t K = std::min(k, n), N = n;
    return {Sorting::forwardClauses(d) ? K * (2 * N - K) : 0, K * N - K * (K - 1) / 2, k};
}

// The direct sorter: one clause per non-empty subset of at most k inputs.
Size directSorter(int k, int n) {
    int64_t clauses = 0;
    int64_t binomial = 1;  // n choose s
    for (int64_t s = 1; s <= std::min(k, n); ++s) {
        binomial = binomial * (n - s + 1) / s;
        clauses += binomial;
    }
    return {clauses, k, k};
}

Size directMerger(int k, int a, int b) {
    int64_t clauses = std::min(k, a) + std::min(k, b);
    for (int i = 0; i < a && i + 1 < k; ++i) clauses += std::min(b, k - 1 - i);
    return {clauses, k, k};
}

Size sequence(const Size& first, const Size& second, const Size& third) {
    return {first.clauses + second.clauses + third.clauses,
            first.variables + second.variables + third.variables, third.outputs};
}

// Sizes already counted, by construction and direction. A count depends only
// on cost-table entries, which never change once stored, and counting it
// the first time stored every entry it reads: repeating it would change
// nothing and store nothing.
struct SizeKey {
    int k, a, b;
    int32_t direction;
    bool operator==(const SizeKey& o) const {
        return k == o.k && a == o.a && b == o.b && direction == o.direction;
    }
    uint64_t hash() const {
        return hashWords(static_cast<uint32_t>(k), static_cast<uint32_t>(a),
                         static_cast<uint64_t>(static_cast<uint32_t>(b)) << 32 |
                             static_cast<uint32_t>(direction));
    }
};
FlatHashMap<SizeKey, Size> sortSizes;
FlatHashMap<SizeKey, Size> mergeSizes;

template <typename Count>
Size remembered(FlatHashMap<SizeKey, Size>& table, const SizeKey& key, Count count) {
    if (const Size* known = table.find(key)) return *known;
    const Size size = count();
    table.assign(key, size);
    return size;
}

Size splitSorterSize(int k, int l, int n, Direction d) {
    const Size left = Sorting::sortSize(k, l, d);
    const Size right = Sorting::sortSize(k, n - l, d);
    return sequence(left, right, Sorting::mergeSize(k, left.outputs, right.outputs, d));
}

Size recursiveSorterSize(int k, int n, Direction d) {
    return splitSorterSize(k, Sorting::recursive_sorter_split(k, n, d), n, d);
}

// recursive_merger on the first min(c, a) and min(c, b) inputs.
Size recursiveMergerSize(int c, int a, int b, Direction d) {
    const int a2 = std::min(c, a);
    const int b2 = std::min(c, b);
    if (c == 1) return oneComparator(d);
    if (a2 == 1 && b2 == 1) return twoComparator(d);
    const Size P = Sorting::mergeSize(c / 2 + 1, (a2 + 1) / 2, (b2 + 1) / 2, d);
    const Size Q = Sorting::mergeSize(c / 2, a2 / 2, b2 / 2, d);
    Size out{P.clauses + Q.clauses, P.variables + Q.variables, 0};
    auto add = [&out](const Size& comparator) {
        out.clauses += comparator.clauses;
        out.variables += comparator.variables;
    };
    out.outputs = Sorting::combineMerged(
        c, static_cast<std::size_t>(P.outputs), static_cast<std::size_t>(Q.outputs),
        [&](std::size_t) { add(twoComparator(d)); }, [&](std::size_t) { add(oneComparator(d)); },
        [](bool) {});
    return out;
}

// The cost stored under key, measured on first use. A measurement counts what
// building the network into a counting database on a fresh default
// configuration would count.
template <typename Table, typename Key, typename Count>
int64_t measured(Table& table, const Key& key, Count count) {
    if (const int64_t* known = table.find(key)) return *known;
    standInForCountingDatabase(std::make_shared<PBConfigClass>());
    const Size size = count();
    const int64_t cost = Sorting::value_function(size.clauses, size.variables);
    table.assign(key, cost);
    return cost;
}

}  // namespace

int64_t Sorting::value_function(int64_t clauses, int64_t /*variables*/) { return clauses; }

int64_t Sorting::direct_sorter_value(int /*m*/, int n, ImplicationDirection) {
    if (n > 30) return kNeverChoose;
    return static_cast<int>(std::pow(2.0, n) - 1);
}

int64_t Sorting::counter_sorter_value(int m, int n, ImplicationDirection) {
    const int64_t M = m, N = n;
    return 2 + 2 * N - M + (M - 1) * (2 * N - 3) - (M - 1) * (M - 2);
}

int64_t Sorting::direct_merger_value(int c, int a, int b, ImplicationDirection) {
    const int64_t C = c, A = a, B = b;
    return C * (A + B) - C * (C - 1) / 2 - A * (A - 1) / 2 - B * (B - 1) / 2;
}

int64_t Sorting::recursive_sorter_value(int m, int n, ImplicationDirection direction) {
    return measured(recursive_sorter_values, SorterKey{m, n},
                    [&] { return recursiveSorterSize(m, n, direction); });
}

int64_t Sorting::recursive_sorter_value(int m, int n, int l, ImplicationDirection direction) {
    return measured(recursive_sorter_l_values, SplitKey{m, n, l},
                    [&] { return splitSorterSize(m, l, n, direction); });
}

int64_t Sorting::recursive_merger_value(int c, int a, int b, ImplicationDirection direction) {
    return measured(recursive_merger_values, MergerKey{c, a, b},
                    [&] { return recursiveMergerSize(c, a, b, direction); });
}

int Sorting::recursive_sorter_split(int k, int n, ImplicationDirection direction) {
    if (n > 100) return n / 2;
    int split = 1;
    if (n >= 3) {
        int64_t best = 0;
        for (int l = 1; l < n; ++l) {
            const int64_t value = recursive_sorter_value(k, n, l, direction);
            if (l == 1 || value < best) {
                best = value;
                split = l;
            }
        }
    }
    return split;
}

Sorting::NetworkSize Sorting::sortSize(int k, int n, ImplicationDirection direction) {
    if (k <= 0 || n == 0) return {0, 0, 0};
    if (n == 1) return {0, 0, 1};
    const int m = std::min(k, n);
    if (n == 2) return m == 2 ? twoComparator(direction) : oneComparator(direction);
    return remembered(sortSizes, SizeKey{m, n, 0, direction}, [&]() -> Size {
        switch (sorterKind(m, n, direction)) {
            case SorterKind::COUNTER: return counterSorter(m, n, direction);
            case SorterKind::DIRECT: return directSorter(m, n);
            case SorterKind::RECURSIVE: break;
        }
        return recursiveSorterSize(m, n, direction);
    });
}

Sorting::NetworkSize Sorting::mergeSize(int k, int a, int b, ImplicationDirection direction) {
    if (k <= 0) return {0, 0, 0};
    if (a == 0 || b == 0) return {0, 0, a == 0 ? b : a};
    const int c = std::min(k, a + b);
    return remembered(mergeSizes, SizeKey{c, a, b, direction}, [&]() -> Size {
        return mergesDirectly(c, a, b, direction) ? directMerger(c, a, b)
                                                  : recursiveMergerSize(c, a, b, direction);
    });
}

Sorting::SorterKind Sorting::sorterKind(int m, int n, ImplicationDirection direction) {
    if (direction != FORWARD) return SorterKind::RECURSIVE;
    const int64_t counter = counter_sorter_value(m, n, FORWARD);
    const int64_t direct = direct_sorter_value(m, n, FORWARD);
    const int64_t recursive = recursive_sorter_value(m, n, FORWARD);
    if (counter < std::min(direct, recursive)) return SorterKind::COUNTER;
    if (direct < std::min(counter, recursive)) return SorterKind::DIRECT;
    return SorterKind::RECURSIVE;
}

}  // namespace PBEnc
