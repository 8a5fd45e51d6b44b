/*
 * Brute-force helpers whose assignments are packed into a 32-bit word, where bit v-1 holds
 * variable v. holds and describe hand off to their pbtest counterparts. satisfiable and checkExact
 * run SatChecker. checkExact makes one solve call per assignment, with the input literals as
 * assumptions, so auxiliary variables stay free. randomConstraint draws constraints for the tests.
 */
#include "support/pb_semantics.hpp"

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <utility>

#include "support/pb_test_kit.hpp"
#include "support/sat_checker.hpp"

namespace pbsem {

bool satisfiable(const Clauses& clauses, const std::vector<int>& assumptions) {
    return pbtest::SatChecker(clauses).solve(assumptions);
}

bool literalTrue(int lit, uint32_t assignment) {
    // With lit = -3 and assignment 0b100, bit 2 is 1, so variable 3 is true and the literal is
    // false. The shift needs |lit| in 1..32.
    const bool variable = (assignment >> (std::abs(lit) - 1)) & 1u;
    return lit > 0 ? variable : !variable;
}

bool holds(const PBEnc::PBConstraint& constraint, uint32_t assignment) {
    // Sized for both the 32 packed variables and any higher variable of the constraint; variables
    // above 32 keep the value false.
    std::vector<bool> value(static_cast<size_t>(std::max(pbtest::maxVariable(constraint), 32)) + 1);
    for (int v = 1; v <= 32; ++v) value[static_cast<size_t>(v)] = literalTrue(v, assignment);
    return pbtest::holds(constraint, value);
}

std::string checkExact(const Clauses& clauses, int inputs,
                       const std::function<bool(uint32_t)>& expected) {
    pbtest::SatChecker checker(clauses);
    // inputs must be below 32 for the shift. The one checker is reused for all 2^inputs assumption
    // sets, and each set is solved once.
    for (uint32_t assignment = 0; assignment < (1u << inputs); ++assignment) {
        std::vector<int> units;
        for (int v = 1; v <= inputs; ++v) units.push_back(literalTrue(v, assignment) ? v : -v);
        const bool sat = checker.solve(units);
        if (sat != expected(assignment)) {
            std::ostringstream report;
            report << "assignment";
            for (int u : units) report << ' ' << u;
            // Stops at the first disagreement. Since sat and expected differ here, the expected
            // outcome is printed as the opposite of sat.
            report << ": clauses " << (sat ? "satisfiable" : "unsatisfiable") << ", expected "
                   << (sat ? "unsatisfiable" : "satisfiable") << " (" << clauses.size()
                   << " clauses)";
            return report.str();
        }
    }
    // An empty string means every assignment agreed.
    return "";
}

PBEnc::PBConstraint randomConstraint(std::mt19937& rng, int variables, int maxTerms) {
    std::uniform_int_distribution<int> terms(0, maxTerms);
    std::uniform_int_distribution<int> variable(1, variables);
    std::uniform_int_distribution<int> weight(-4, 9);
    std::uniform_int_distribution<int> coin(0, 1);
    std::vector<PBEnc::WeightedLit> literals;
    const int count = terms(rng);
    int64_t positive = 0;
    for (int i = 0; i < count; ++i) {
        const int v = variable(rng);
        const int64_t w = weight(rng);
        literals.emplace_back(coin(rng) ? v : -v, w);
        // positive is the sum of absolute weights, so the bounds drawn from [-3, positive+3] cover
        // every reachable sum with a margin of 3 on each side.
        positive += w > 0 ? w : -w;
    }
    std::uniform_int_distribution<int64_t> bound(-3, positive + 3);
    const auto comparator = static_cast<PBEnc::Comparator>(std::uniform_int_distribution<int>(0, 2)(rng));
    int64_t a = bound(rng), b = bound(rng);
    // The smaller draw becomes geq and the larger becomes leq, so the range is never empty.
    if (a > b) std::swap(a, b);
    return PBEnc::PBConstraint(literals, comparator, b, a);
}

std::vector<PBEnc::WeightedLit> unitTerms(int n) {
    std::vector<PBEnc::WeightedLit> terms;
    for (int v = 1; v <= n; ++v) terms.emplace_back(v, 1);
    return terms;
}

std::string describe(const PBEnc::PBConstraint& constraint) { return pbtest::describe(constraint); }

}  // namespace pbsem
