/*
 * Builds constraints, sums their weights and prints them as text. A constraint holds one weighted
 * sum with an upper bound `leq`, a lower bound `geq` or both, chosen by the comparator.
 * Conditionals are kept beside the terms and carried over when a two-sided constraint is split
 * into its LEQ and GEQ halves. The print forms share `writeTermsAndBounds` and differ only in the
 * prefix, the stream and the ending.
 */
#include "pb_encoding/pb_constraint.hpp"

#include <iostream>
#include <ostream>

#include "pb_encoding/wide_int.hpp"

namespace PBEnc {

namespace {

std::ostream& streamFor(bool to_stderr) { return to_stderr ? std::cerr : std::cout; }

// "w x3" / "w -x3"
void writeTerm(std::ostream& out, const WeightedLit& wl, const char* negatedPrefix) {
    // The literal is widened before negation so that the most negative 32-bit value negates
    // without overflow.
    out << wl.weight;
    if (wl.lit < 0)
        out << negatedPrefix << -static_cast<int64_t>(wl.lit);
    else
        out << " x" << wl.lit;
}

void writeTermsAndBounds(std::ostream& out, const std::vector<WeightedLit>& lits, Comparator comparator,
                         int64_t leq, int64_t geq) {
    for (std::size_t i = 0; i < lits.size(); ++i) {
        writeTerm(out, lits[i], " -x");
        if (i + 1 < lits.size()) out << " +";
    }
    if (comparator == LEQ) {
        out << " =< " << leq;
    } else if (comparator == GEQ) {
        out << " >= " << geq;
    } else {
        // BOTH prints the lower bound first, e.g. "2 x1 + 3 x2 >= 1 =< 4".
        out << " >= " << geq << " =< " << leq;
    }
}

}  // namespace

PBConstraint::PBConstraint() = default;

PBConstraint::PBConstraint(const std::vector<WeightedLit>& literals, Comparator comparator, int64_t leq,
                           int64_t geq)
    : leq(leq), geq(geq), weighted_literals(literals), comparator(comparator) {}

// Only the side that the comparator names is set; the other stays 0. BOTH uses the bound for both
// sides, so bound 5 means 5 <= sum <= 5.
PBConstraint::PBConstraint(const std::vector<WeightedLit>& literals, Comparator comparator, int64_t bound)
    : weighted_literals(literals), comparator(comparator) {
    if (comparator == LEQ) {
        leq = bound;
    } else if (comparator == GEQ) {
        geq = bound;
    } else {
        leq = bound;
        geq = bound;
    }
}

int64_t PBConstraint::getMaxSum() const {
    // The sum is kept wide and clamped only at the end, so two weights of INT64_MAX give INT64_MAX
    // rather than a wrapped value.
    WideInt sum = 0;
    for (const auto& wl : weighted_literals)
        if (wl.weight >= 0) sum += wl.weight;
    return clampToInt64(sum);
}

int64_t PBConstraint::getMinSum() const {
    WideInt sum = 0;
    for (const auto& wl : weighted_literals)
        if (wl.weight < 0) sum += wl.weight;
    return clampToInt64(sum);
}

void PBConstraint::addConditionals(std::vector<int32_t> lits) {
    conditionals.insert(conditionals.end(), lits.begin(), lits.end());
}

PBConstraint PBConstraint::getGeqConstraint() const {
    PBConstraint result(weighted_literals, GEQ, geq);
    // The conditionals are copied so that each half keeps the same implication as the whole.
    result.conditionals = conditionals;
    return result;
}

PBConstraint PBConstraint::getLeqConstraint() const {
    PBConstraint result(weighted_literals, LEQ, leq);
    result.conditionals = conditionals;
    return result;
}

void PBConstraint::printNoNL(bool to_stderr) const {
    std::ostream& out = streamFor(to_stderr);
    // With no terms, only "TRUE" is written and the bounds are not printed.
    if (weighted_literals.empty()) {
        out << "TRUE" << " ";
        return;
    }
    writeTermsAndBounds(out, weighted_literals, comparator, leq, geq);
    out << " ";
}

void PBConstraint::print(bool to_stderr) const {
    std::ostream& out = streamFor(to_stderr);
    if (weighted_literals.empty()) {
        out << "TRUE" << "\n";
        return;
    }
    if (!conditionals.empty()) {
        out << "[";
        for (int32_t c : conditionals) out << c << ",";
        out << "] => ";
    }
    writeTermsAndBounds(out, weighted_literals, comparator, leq, geq);
    out << "\n";
    out.flush();
}

void PBConstraint::printGeq(bool to_stderr) const {
    // Only LEQ constraints get the negated form; any other comparator goes to `print`.
    if (comparator != LEQ) {
        print(false);
        return;
    }
    std::ostream& out = streamFor(to_stderr);
    if (weighted_literals.empty()) {
        out << "TRUE" << "\n";
        return;
    }
    // Both sides are negated to turn =< into >=: "3 x1 + 2 -x2 =< 4" is written as "-3 x1 -2 ~x2
    // >= -4 ;".
    out << "-";
    for (std::size_t i = 0; i < weighted_literals.size(); ++i) {
        writeTerm(out, weighted_literals[i], " ~x");
        if (i + 1 < weighted_literals.size()) out << " -";
    }
    out << " >= " << -leq << " ;" << "\n";
}

}  // namespace PBEnc
