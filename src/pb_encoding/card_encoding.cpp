/*
 * Encodes cardinality constraints with a sorting network over the literals and bounds the sorted
 * outputs with unit clauses. The estimate sizes the same network without building it. sorterOf
 * picks the shape once for both encode and encodingValue, and boundUnits mirrors boundOutputs, so
 * the estimate counts the unit clauses encode adds. The incremental path keeps the sorter's
 * outputs so that each later bound is at most one more unit clause.
 */
#include "pb_encoding/card_encoding.hpp"

#include <algorithm>
#include <iostream>

#include "pb_encoding/binary_code.hpp"
#include "pb_encoding/clause_helpers.hpp"
#include "pb_encoding/counting_clause_database.hpp"
#include "pb_encoding/sorting.hpp"

using PBEnc::addClauseOf;
using PBEnc::ConditionalScope;
using PBEnc::Sorting;

namespace {

std::vector<int> literalsOf(const SimplePBConstraint& constraint, bool negated) {
    std::vector<int> literals;
    for (const auto& wl : constraint.getWeightedLiterals())
        literals.push_back(negated ? -wl.lit : wl.lit);
    return literals;
}

// Number of sorter outputs for bound k over n literals: k + 1, at most n.
int outputCount(int64_t k, size_t n) {
    // E.g. k = 3 over 10 literals gives 4 outputs, k = 12 gives 10, a negative k gives 0.
    return static_cast<int>(std::max<int64_t>(0, std::min<int64_t>(k + 1, static_cast<int64_t>(n))));
}

// Forbids out[k] (sum at most k) and demands out[0..geq) (sum at least geq).
void boundOutputs(ClauseDatabase& formula, const std::vector<int>& out, int64_t leq,
                  bool lower, int64_t geq) {
    const int64_t size = static_cast<int64_t>(out.size());
    // A true out[leq] would mean more than leq true literals; a leq past the outputs adds nothing.
    if (leq >= 0 && leq < size) addClauseOf(formula, {-out[static_cast<size_t>(leq)]});
    if (!lower) return;
    // More required true literals than outputs can never hold, so the formula is made
    // unsatisfiable.
    if (geq > size) {
        formula.addUnsat();
        return;
    }
    for (int64_t i = 0; i < geq; ++i) addClauseOf(formula, {out[static_cast<size_t>(i)]});
}

// The number of unit clauses that boundOutputs adds over `size` outputs.
int64_t boundUnits(int64_t size, int64_t leq, bool lower, int64_t geq) {
    // Must match boundOutputs case by case, since encodingValue adds this to the sorter's clause
    // count.
    const int64_t upper = leq >= 0 && leq < size ? 1 : 0;
    if (!lower) return upper;
    return upper + (geq > size ? 1 : std::max<int64_t>(geq, 0));
}

int64_t sorterEstimate(int64_t n) {
    // A rough sorter size; e.g. n = 10: 4 * 4 * 10 = 160.
    const double log = ceilLog2(n);
    return static_cast<int64_t>(log * log * static_cast<double>(n));
}

// The sorter that encode builds: over the negations of the literals with
// n - k outputs when k is above n/2 (at least n - k literals are false),
// else over the literals with k + 1 outputs.
struct SorterShape {
    bool complement;
    int outputs;
    Sorting::ImplicationDirection direction;
    bool lowerBound;  // the comparator is BOTH
};

SorterShape sorterOf(const SimplePBConstraint& constraint) {
    const int64_t k = constraint.getLeq();
    const int64_t n = constraint.getN();
    const bool both = constraint.getComparator() == PBEnc::Comparator::BOTH;
    // E.g. n = 10, k = 7: 5 < 7, so 3 outputs over the negations (at least 3 literals false); k =
    // 5 stays plain with 6 outputs. A two-sided constraint always takes the plain sorter.
    if (!both && n / 2 < k)
        return {true, static_cast<int>(std::max<int64_t>(n - k, 0)), Sorting::BACKWARD, false};
    return {false, outputCount(k, static_cast<size_t>(n)), both ? Sorting::BOTH_WAYS : Sorting::FORWARD, both};
}

}  // namespace

CardEncoding::CardEncoding(std::shared_ptr<PBConfigClass>& config) : Encoder(config) {}

void CardEncoding::encode(const SimplePBConstraint& constraint, ClauseDatabase& formula,
                          AuxVarManager& auxvars) {
    if (config->print_used_encodings) std::cout << "c encode with card" << std::endl;
    const SorterShape shape = sorterOf(constraint);
    std::vector<int> out;
    Sorting::sort(shape.outputs, literalsOf(constraint, shape.complement), formula, auxvars, out,
                  shape.direction);
    ConditionalScope scope(formula, constraint.getConditionals());
    if (shape.complement) {
        // Requiring the first n - k outputs of the sorted negations means at least n - k literals
        // are false.
        for (size_t i = 0; i < out.size() && static_cast<int64_t>(i) < shape.outputs; ++i)
            addClauseOf(formula, {out[i]});
        return;
    }
    boundOutputs(formula, out, constraint.getLeq(), shape.lowerBound, constraint.getGeq());
}

int64_t CardEncoding::encodingValue(const SimplePBConstraint& constraint) {
    const int64_t estimate = sorterEstimate(constraint.getN());
    // Over the clause limit, the rough estimate is returned without sizing the network.
    if (estimate > config->max_clauses_per_constraint) return valueFunction(estimate, estimate);
    // What a trial encoding into a counting database would count (and print),
    // taken from the sorter's size without building it.
    if (config->print_used_encodings) std::cout << "c encode with card" << std::endl;
    standInForCountingDatabase(config);
    const SorterShape shape = sorterOf(constraint);
    // sortSize gives the sorter's clauses, variables and outputs; units add the unit clauses
    // encode puts on top.
    const Sorting::NetworkSize sorter = Sorting::sortSize(shape.outputs, constraint.getN(), shape.direction);
    const int64_t units = shape.complement
                              ? std::min<int64_t>(sorter.outputs, shape.outputs)
                              : boundUnits(sorter.outputs, constraint.getLeq(), shape.lowerBound,
                                           constraint.getGeq());
    return valueFunction(sorter.clauses + units, sorter.variables);
}

void CardEncoding::encode(const std::shared_ptr<IncSimplePBConstraint>& constraint,
                          ClauseDatabase& formula, AuxVarManager& auxvars) {
    if (config->print_used_encodings) std::cout << "c encode incremental with card" << std::endl;
    const int64_t k = constraint->getLeq();
    const bool both = constraint->getComparator() == PBEnc::Comparator::BOTH;
    std::vector<int> out;
    // The incremental sorter is never complemented, so its outputs count true literals and later
    // bounds can index them.
    Sorting::sort(outputCount(k, static_cast<size_t>(constraint->getN())),
                  literalsOf(*constraint, false), formula, auxvars, out,
                  both ? Sorting::BOTH_WAYS : Sorting::FORWARD);
    {
        ConditionalScope scope(formula, constraint->getConditionals());
        boundOutputs(formula, out, k, both, constraint->getGeq());
    }
    // The outputs are kept so that encodeNewLeq and encodeNewGeq add bounds without a new sorter.
    constraint->setIncrementalData(std::make_shared<CardIncData>(out));
}

int64_t CardEncoding::encodingValue(const std::shared_ptr<IncSimplePBConstraint>& constraint) {
    const int64_t estimate = sorterEstimate(constraint->getN());
    return valueFunction(estimate, estimate);
}

CardEncoding::CardIncData::CardIncData(std::vector<int>& sorterOutputs) : outputs(sorterOutputs) {}

void CardEncoding::CardIncData::encodeNewLeq(int64_t newLeq, ClauseDatabase& formula,
                                             AuxVarManager&, std::vector<int32_t> conditionals) {
    ConditionalScope scope(formula, conditionals);
    // A newLeq at or past the number of outputs adds no clause.
    if (newLeq >= 0 && newLeq < static_cast<int64_t>(outputs.size()))
        addClauseOf(formula, {-outputs[static_cast<size_t>(newLeq)]});
}

void CardEncoding::CardIncData::encodeNewGeq(int64_t newGeq, ClauseDatabase& formula,
                                             AuxVarManager&, std::vector<int32_t> conditionals) {
    ConditionalScope scope(formula, conditionals);
    // A newGeq above the outputs is unsatisfiable; one of 1 or more requires out[newGeq - 1], and
    // 0 or less adds nothing.
    if (newGeq > static_cast<int64_t>(outputs.size()))
        formula.addUnsat();
    else if (newGeq >= 1)
        addClauseOf(formula, {outputs[static_cast<size_t>(newGeq - 1)]});
}
