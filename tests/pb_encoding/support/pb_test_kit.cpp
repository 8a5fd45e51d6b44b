/*
 * Shared helpers for encoder tests: the truth of a constraint under an assignment, a printable
 * form, an exhaustive check of clauses against a predicate, and random constraints. encodesExactly
 * ties these together. It encodes into a VectorClauseDatabase under one outer conditional and
 * checks that the conditional list comes back unchanged. It also checks that every clause carries
 * the negated outer variable. Finally, satisfiableExactlyWhen compares the clauses with holds over
 * inputVariables.
 */
#include "support/pb_test_kit.hpp"

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "pb_encoding/vector_clause_database.hpp"
#include "support/sat_checker.hpp"

namespace pbtest {

std::vector<int> inputVariables(const PBEnc::PBConstraint& c) {
    std::vector<int> vars;
    // Both weighted literals and conditionals count. After sort and unique, literals -3, 1, 3 with
    // conditional -1 give {1, 3}.
    for (const auto& wl : c.getWeightedLiterals()) vars.push_back(std::abs(wl.lit));
    for (int lit : c.getConditionals()) vars.push_back(std::abs(lit));
    std::sort(vars.begin(), vars.end());
    vars.erase(std::unique(vars.begin(), vars.end()), vars.end());
    return vars;
}

int maxVariable(const PBEnc::PBConstraint& c) {
    const std::vector<int> vars = inputVariables(c);
    // Returns 0 for a constraint with no literals and no conditionals, so encodesExactly then uses
    // variable 1 as the outer conditional.
    return vars.empty() ? 0 : vars.back();
}

namespace {

bool litValue(int lit, const std::vector<bool>& value) {
    // value needs an entry at index |lit|.
    const bool v = value[static_cast<std::size_t>(std::abs(lit))];
    return lit > 0 ? v : !v;
}

}  // namespace

bool holds(const PBEnc::PBConstraint& c, const std::vector<bool>& value) {
    // A false conditional makes the implication hold regardless of the sum.
    for (int lit : c.getConditionals())
        if (!litValue(lit, value)) return true;
    // Exact for any 64-bit weights: the sum of fewer than 2^31 of them fits.
    __int128 sum = 0;
    for (const auto& wl : c.getWeightedLiterals())
        if (litValue(wl.lit, value)) sum += wl.weight;
    switch (c.getComparator()) {
        case PBEnc::LEQ: return sum <= c.getLeq();
        case PBEnc::GEQ: return sum >= c.getGeq();
        // BOTH requires geq <= sum <= leq, so with geq > leq no assignment satisfies the
        // constraint.
        default: return c.getGeq() <= sum && sum <= c.getLeq();
    }
}

std::string describe(const PBEnc::PBConstraint& c) {
    std::ostringstream out;
    out << "[";
    for (int lit : c.getConditionals()) out << lit << ",";
    out << "] => ";
    for (const auto& wl : c.getWeightedLiterals()) out << wl.weight << "*" << wl.lit << " ";
    // Indexed by the comparator value, so the order LEQ, GEQ, BOTH must match 0, 1, 2.
    static const char* const names[] = {"LEQ", "GEQ", "BOTH"};
    out << names[c.getComparator()] << " leq=" << c.getLeq() << " geq=" << c.getGeq();
    return out.str();
}

::testing::AssertionResult satisfiableExactlyWhen(const Clauses& clauses, const std::vector<int>& inputs,
                                                  const std::function<bool(const std::vector<bool>&)>& expected,
                                                  const std::vector<int>& alwaysTrue) {
    SatChecker checker(clauses);
    int top = 0;
    for (int v : inputs) top = std::max(top, v);
    // Indexed by variable number; entries for variables not in inputs stay false.
    std::vector<bool> value(static_cast<std::size_t>(top) + 1, false);
    std::vector<int> assumptions;
    // inputs.size() must stay below 64. Bit i of bits chooses the value of inputs[i].
    const uint64_t count = uint64_t(1) << inputs.size();
    for (uint64_t bits = 0; bits < count; ++bits) {
        // Reset each round so the assumptions are alwaysTrue followed by this assignment's units.
        assumptions = alwaysTrue;
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            const bool v = ((bits >> i) & 1u) != 0;
            value[static_cast<std::size_t>(inputs[i])] = v;
            assumptions.push_back(v ? inputs[i] : -inputs[i]);
        }
        const bool want = expected(value);
        if (checker.solve(assumptions) != want) {
            std::ostringstream out;
            // The message names the outcome the checker actually gave, which is the opposite of
            // want.
            out << (want ? "unsatisfiable" : "satisfiable") << " under";
            for (int lit : assumptions) out << " " << lit;
            return ::testing::AssertionFailure() << out.str() << " (" << clauses.size() << " clauses)";
        }
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult encodesExactly(const EncodeFn& encode, const PBEnc::PBConstraint& c,
                                          std::shared_ptr<PBConfigClass> config) {
    if (!config) config = std::make_shared<PBConfigClass>();
    // outer lies above every input variable, and auxiliaries start at outer + 1, so neither
    // collides with the inputs.
    const int outer = maxVariable(c) + 1;
    VectorClauseDatabase db(config);
    // With outer as the database's conditional, the encoder's clauses are expected to carry
    // -outer, which is checked below.
    db.addConditional(outer);
    AuxVarManager aux(outer + 1);
    encode(c, db, aux);
    // The encoder must leave the conditional list as it found it, holding outer alone.
    if (db.getConditionals() != std::vector<int>{outer})
        return ::testing::AssertionFailure() << "conditional list not restored for " << describe(c);
    for (const auto& clause : db.getClauses())
        if (std::find(clause.begin(), clause.end(), -outer) == clause.end())
            return ::testing::AssertionFailure() << "a clause misses the outer conditional for " << describe(c);
    // Passing outer as always true activates the encoded clauses, while the auxiliaries stay free.
    auto result = satisfiableExactlyWhen(
        db.getClauses(), inputVariables(c), [&c](const std::vector<bool>& value) { return holds(c, value); },
        {outer});
    if (!result) result << " for " << describe(c);
    return result;
}

PBEnc::PBConstraint randomConstraint(std::mt19937& rng, const RandomShape& shape) {
    auto uniform = [&rng](int64_t lo, int64_t hi) { return std::uniform_int_distribution<int64_t>(lo, hi)(rng); };
    std::vector<PBEnc::WeightedLit> lits;
    // Mostly longer constraints; short and empty ones now and then.
    const int n = static_cast<int>(uniform(0, 9) == 0 ? uniform(0, 2) : uniform(3, shape.maxLiterals));
    const bool cardinality = uniform(0, 2) == 0;  // unit weights a third of the time
    int64_t lo = 0, hi = 0;
    for (int i = 0; i < n; ++i) {
        const int var = static_cast<int>(uniform(1, shape.variables));
        const int lit = uniform(0, 1) ? var : -var;
        int64_t weight = shape.positiveOnly ? uniform(1, shape.maxWeight) : uniform(-shape.maxWeight, shape.maxWeight);
        // In cardinality mode the drawn weight is replaced. With positiveOnly every weight is 1;
        // otherwise about one in six weights is -1.
        if (cardinality) weight = (shape.positiveOnly || uniform(0, 5) != 0) ? 1 : -1;
        lits.emplace_back(lit, weight);
        (weight < 0 ? lo : hi) += weight;
    }
    const auto comparator = static_cast<PBEnc::Comparator>(uniform(0, 2));
    // Bounds mostly inside the range of the sum, where constraints are not trivial.
    auto bound = [&] { return (uniform(lo - 1, hi + 1) + uniform(lo - 1, hi + 1)) / 2; };
    const int64_t a = bound();
    const int64_t b = bound();
    int64_t leq = std::max(a, b), geq = std::min(a, b);
    // After the swap geq exceeds leq, which is an empty range for BOTH.
    if (uniform(0, 4) == 0) std::swap(leq, geq);  // an empty range now and then
    PBEnc::PBConstraint c(lits, comparator, leq, geq);
    const int conditionals = static_cast<int>(uniform(0, shape.maxConditionals));
    for (int i = 0; i < conditionals; ++i) {
        // Conditional variables start at variables + 1, so they never share a variable with the
        // weighted literals.
        const int var = shape.variables + 1 + i;
        c.addConditional(uniform(0, 1) ? var : -var);
    }
    return c;
}

}  // namespace pbtest
