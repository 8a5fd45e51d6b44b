/*
 * Builds CNF for cardinality networks: sort turns input literals into at most k outputs, where in
 * the forward direction at least i + 1 true inputs force output i true, and merge does the same
 * for two such sorted lists. sort handles up to two inputs itself and otherwise lets sorterKind
 * pick a counter, a direct or a recursive sorter. The recursive sorter splits the input, sorts
 * both parts and merges them, and merge picks a direct or an odd-even recursive merger. The
 * ImplicationDirection passed along decides which clause halves the comparators add. Fresh
 * variables come from the AuxVarManager, and counter_sorter keeps its grid in the static s_auxs.
 */
#include "pb_encoding/sorting.hpp"

#include <algorithm>

#include "pb_encoding/aux_var_manager.hpp"
#include "pb_encoding/clause_database.hpp"
#include "pb_encoding/clause_helpers.hpp"

namespace PBEnc {

// Being static, one grid serves every call of counter_sorter, which refills it before use.
std::vector<std::vector<int>> Sorting::s_auxs;

namespace {

// y1 = x or z, y2 = x and z.
void twoComparator(int x, int z, int y1, int y2, ClauseDatabase& db,
                   Sorting::ImplicationDirection d) {
    // The forward clauses are x → y1, z → y1 and x ∧ z → y2, so y1 holds when at least one input
    // does and y2 when both do; the backward clauses give the converse.
    if (Sorting::forwardClauses(d)) {
        addClauseOf(db, {-x, y1});
        addClauseOf(db, {-z, y1});
        addClauseOf(db, {-x, -z, y2});
    }
    if (Sorting::backwardClauses(d)) {
        addClauseOf(db, {-y1, x, z});
        addClauseOf(db, {-y2, x});
        addClauseOf(db, {-y2, z});
    }
}

// y = x or z.
void oneComparator(int x, int z, int y, ClauseDatabase& db, Sorting::ImplicationDirection d) {
    if (Sorting::forwardClauses(d)) {
        addClauseOf(db, {-x, y});
        addClauseOf(db, {-z, y});
    }
    if (Sorting::backwardClauses(d)) addClauseOf(db, {-y, x, z});
}

void appendTwoComparator(int x, int z, ClauseDatabase& db, AuxVarManager& aux,
                         Sorting::Lits& out, Sorting::ImplicationDirection d) {
    int y1 = aux.getVariable();
    int y2 = aux.getVariable();
    twoComparator(x, z, y1, y2, db, d);
    out.push_back(y1);
    out.push_back(y2);
}

void appendOneComparator(int x, int z, ClauseDatabase& db, AuxVarManager& aux,
                         Sorting::Lits& out, Sorting::ImplicationDirection d) {
    int y = aux.getVariable();
    oneComparator(x, z, y, db, d);
    out.push_back(y);
}

}  // namespace

void Sorting::sort(int k, const Lits& input, ClauseDatabase& formula, AuxVarManager& auxvars,
                   Lits& output, ImplicationDirection direction) {
    const int n = static_cast<int>(input.size());
    // When no outputs are wanted or there is nothing to sort, the output is empty; a single input
    // is its own sorted output.
    if (k <= 0 || n == 0) {
        output.clear();
        return;
    }
    if (n == 1) {
        output.assign(1, input[0]);
        return;
    }
    const int m = std::min(k, n);
    // Two inputs get a full comparator for both outputs; with k 1 only the OR is built. Example: k
    // 1 with inputs a and b gives one output y, with a → y and b → y.
    if (n == 2) {
        output.clear();
        if (m == 2)
            appendTwoComparator(input[0], input[1], formula, auxvars, output, direction);
        else
            appendOneComparator(input[0], input[1], formula, auxvars, output, direction);
        return;
    }
    switch (sorterKind(m, n, direction)) {
        case SorterKind::COUNTER: counter_sorter(m, input, formula, auxvars, output, direction); return;
        case SorterKind::DIRECT: direct_sorter(m, input, formula, auxvars, output, direction); return;
        case SorterKind::RECURSIVE: recursive_sorter(m, input, formula, auxvars, output, direction); return;
    }
}

void Sorting::merge(int k, const Lits& first, const Lits& second, ClauseDatabase& formula,
                    AuxVarManager& auxvars, Lits& output, ImplicationDirection direction) {
    const int a = static_cast<int>(first.size());
    const int b = static_cast<int>(second.size());
    if (k <= 0) {
        output.clear();
        return;
    }
    // With one side empty, the other is already sorted and is returned as it is; otherwise only c
    // = min(k, a + b) outputs are built.
    if (a == 0 || b == 0) {
        output = (a == 0) ? second : first;
        return;
    }
    const int c = std::min(k, a + b);
    if (mergesDirectly(c, a, b, direction)) {
        output.clear();
        direct_merger(c, first, second, formula, auxvars, output, direction);
    } else {
        recursive_merger(c, first, a, second, b, formula, auxvars, output, direction);
    }
}

void Sorting::direct_sorter(int k, const Lits& input, ClauseDatabase& formula,
                            AuxVarManager& auxvars, Lits& output, ImplicationDirection) {
    const int n = static_cast<int>(input.size());
    output.clear();
    // The outputs are allocated before the size guard, so even when no clauses follow, output
    // holds k fresh literals.
    for (int i = 0; i < k; ++i) output.push_back(auxvars.getVariable());
    if (n > 62) return;  // never chosen: its cost excludes more than 30 inputs
    std::vector<int> clause;
    const int64_t subsets = int64_t{1} << n;
    // Each nonempty subset of size s ≤ k gives the clause (¬subset ∨ output[s−1]); for n 3 and k
    // 2, the subset {x0, x2} gives (¬x0 ∨ ¬x2 ∨ y1). The bit mask j runs over all 2^n − 1 subsets,
    // so the work grows exponentially with n.
    for (int64_t j = 1; j < subsets; ++j) {
        clause.clear();
        for (int i = 0; i < n; ++i)
            if ((j >> i) & 1) clause.push_back(-input[static_cast<size_t>(i)]);
        const int size = static_cast<int>(clause.size());
        if (size > k) continue;
        clause.push_back(output[static_cast<size_t>(size - 1)]);
        formula.addClause(clause);
    }
}

void Sorting::counter_sorter(int k, const Lits& input, ClauseDatabase& formula,
                             AuxVarManager& auxvars, Lits& output,
                             ImplicationDirection direction) {
    const int n = static_cast<int>(input.size());
    // n rows of k zeros; rows keep their storage from call to call.
    s_auxs.resize(static_cast<size_t>(n));
    for (auto& row : s_auxs) row.assign(static_cast<size_t>(k), 0);
    auto s = [](int i, int j) -> int& {
        return s_auxs[static_cast<size_t>(i)][static_cast<size_t>(j)];
    };
    auto x = [&input](int i) { return input[static_cast<size_t>(i)]; };
    // s(i, j) stands for at least j + 1 of x0..xi being true. It exists only for i ≥ j, since
    // fewer inputs cannot reach j + 1, and the rest of the grid stays 0.
    for (int j = 0; j < std::min(k, n); ++j)
        for (int i = j; i < n; ++i) s(i, j) = auxvars.getVariable();
    if (forwardClauses(direction)) {
        // Column 0 is an OR chain, where xi or s(i−1, 0) gives s(i, 0). Column j adds xi to a
        // count of j from the row above, s(i−1, j−1), and carries s(i−1, j) down; the diagonal
        // s(j, j) needs all of x0..xj.
        addClauseOf(formula, {-x(0), s(0, 0)});
        for (int i = 1; i < n; ++i) {
            addClauseOf(formula, {-x(i), s(i, 0)});
            addClauseOf(formula, {-s(i - 1, 0), s(i, 0)});
        }
        for (int j = 1; j < k && j < n; ++j) {
            addClauseOf(formula, {-x(j), -s(j - 1, j - 1), s(j, j)});
            for (int i = j + 1; i < n; ++i) {
                addClauseOf(formula, {-x(i), -s(i - 1, j - 1), s(i, j)});
                addClauseOf(formula, {-s(i - 1, j), s(i, j)});
            }
        }
    }
    output.clear();
    // The last row counts over all inputs, so its first k cells are the sorted outputs.
    for (int j = 0; j < k; ++j) output.push_back(s(n - 1, j));
}

void Sorting::recursive_sorter(int k, const Lits& input, ClauseDatabase& formula,
                               AuxVarManager& auxvars, Lits& output,
                               ImplicationDirection direction) {
    output.clear();
    // recursive_sorter_split gives the split point; each part keeps only its first k outputs
    // before they are merged.
    const int split = recursive_sorter_split(k, static_cast<int>(input.size()), direction);
    recursive_sorter(k, split, input, formula, auxvars, output, direction);
}

void Sorting::recursive_sorter(int k, int l, const Lits& input, ClauseDatabase& formula,
                               AuxVarManager& auxvars, Lits& output,
                               ImplicationDirection direction) {
    const Lits left(input.begin(), input.begin() + l);
    const Lits right(input.begin() + l, input.end());
    Lits sortedLeft, sortedRight;
    sort(k, left, formula, auxvars, sortedLeft, direction);
    sort(k, right, formula, auxvars, sortedRight, direction);
    merge(k, sortedLeft, sortedRight, formula, auxvars, output, direction);
}

void Sorting::direct_merger(int k, const Lits& first, const Lits& second,
                            ClauseDatabase& formula, AuxVarManager& auxvars, Lits& output,
                            ImplicationDirection) {
    const int a = static_cast<int>(first.size());
    const int b = static_cast<int>(second.size());
    // The outputs are appended after what output already holds, and y indexes only the new ones.
    const size_t base = output.size();
    for (int i = 0; i < k; ++i) output.push_back(auxvars.getVariable());
    auto y = [&](int i) { return output[base + static_cast<size_t>(i)]; };
    for (int i = 0; i < std::min(k, a); ++i) addClauseOf(formula, {-first[i], y(i)});
    for (int i = 0; i < std::min(k, b); ++i) addClauseOf(formula, {-second[i], y(i)});
    // i + 1 true literals in first and j + 1 in second make i + j + 2 true, which forces y(i + j +
    // 1); pairs beyond the k outputs are skipped. Example: first[0] and second[1] force y(2).
    for (int i = 0; i < a; ++i)
        for (int j = 0; j < b && i + j + 1 < k; ++j)
            addClauseOf(formula, {-first[i], -second[j], y(i + j + 1)});
}

void Sorting::recursive_merger(int c, const Lits& first, int a, const Lits& second, int b,
                               ClauseDatabase& formula, AuxVarManager& auxvars, Lits& output,
                               ImplicationDirection direction) {
    output.clear();
    // Only the first c entries of each input can matter for c outputs.
    const int a2 = std::min(c, a);
    const int b2 = std::min(c, b);
    // A single wanted output is the OR of the two leading entries.
    if (c == 1) {
        appendOneComparator(first[0], second[0], formula, auxvars, output, direction);
        return;
    }
    if (a2 == 1 && b2 == 1) {
        appendTwoComparator(first[0], second[0], formula, auxvars, output, direction);
        return;
    }
    Lits oddA, oddB, evenA, evenB;
    // In the odd-even merge, entries at 0-based even positions go to oddA and oddB and the rest to
    // evenA and evenB; the first pair of lists is merged into c / 2 + 1 outputs and the second
    // into c / 2.
    for (int i = 0; i < a2; ++i) (i % 2 == 0 ? oddA : evenA).push_back(first[i]);
    for (int i = 0; i < b2; ++i) (i % 2 == 0 ? oddB : evenB).push_back(second[i]);
    Lits P, Q;
    merge(c / 2 + 1, oddA, oddB, formula, auxvars, P, direction);
    merge(c / 2, evenA, evenB, formula, auxvars, Q, direction);

    // P[0], the OR of both leading entries, comes out first; combineMerged then appends
    // two-comparators or single comparators on P[i] and Q[i − 1], or a leftover last entry, as it
    // calls the callbacks.
    output.push_back(P[0]);
    combineMerged(
        c, P.size(), Q.size(),
        [&](size_t i) { appendTwoComparator(P[i], Q[i - 1], formula, auxvars, output, direction); },
        [&](size_t i) { appendOneComparator(P[i], Q[i - 1], formula, auxvars, output, direction); },
        [&](bool fromP) { output.push_back(fromP ? P.back() : Q.back()); });
}

}  // namespace PBEnc
