/*
 * Encodes a constraint in pre-encoded form (each weight in 1..k, upper bound k) as a sequential
 * weight counter. Each table entry s(i, j) is a fresh variable, true when the first i literals
 * weigh at least j; row clauses link each row to the one before, and bound clauses follow. The
 * incremental encode forces the converse clauses, records row n in outputs and hands a copy to
 * SWCIncData, which later tightens a bound with one unit clause.
 */
#include "pb_encoding/swc_encoder.hpp"

#include <iostream>
#include <limits>
#include <stdexcept>
#include <utility>

#include "pb_encoding/clause_helpers.hpp"

namespace {

// a * b, held at the 64-bit limits instead of wrapping, so that a huge
// table is never estimated as small (or as declined).
int64_t saturatedProduct(int64_t a, int64_t b) {
    int64_t result;
    // On overflow the result takes the true product's sign: 2^40 times 2^30 gives INT64_MAX.
    if (!__builtin_mul_overflow(a, b, &result)) return result;
    return (a < 0) != (b < 0) ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
}

}  // namespace

SWC_Encoder::SWC_Encoder(std::shared_ptr<PBConfigClass> config) : Encoder(config) {}

void SWC_Encoder::encode(const SimplePBConstraint& constraint, ClauseDatabase& formula, AuxVarManager& auxvars) {
    if (config->print_used_encodings) std::cout << "c encode with SWC" << std::endl;
    encode_intern(constraint, formula, auxvars, false);
}

void SWC_Encoder::encode(const std::shared_ptr<IncSimplePBConstraint>& constraint, ClauseDatabase& formula,
                         AuxVarManager& auxvars) {
    if (config->print_used_encodings) std::cout << "c encode incremental with SWC" << std::endl;
    // ModeReset clears the mode and the outputs on every exit, a throw included, but only after
    // SWCIncData has copied the outputs below.
    incremental_mode = true;
    struct ModeReset {
        SWC_Encoder& encoder;
        ~ModeReset() {
            encoder.incremental_mode = false;
            encoder.outputs.clear();
        }
    } reset{*this};
    encode_intern(*constraint, formula, auxvars, true);
    constraint->setIncrementalData(std::make_shared<SWCIncData>(outputs));
}

void SWC_Encoder::refuseIfTableTooLarge(const SimplePBConstraint& constraint) {
    // Counter table, rows 1..n and columns 1..k (row and column 0 unused),
    // every entry a fresh variable: more than 2^31 - 1 cannot be numbered.
    const int64_t n = static_cast<int64_t>(constraint.getWeightedLiterals().size());
    // Tests n * k > 2^31 - 1 by division, never forming the product: for n = 3 the limit is
    // 715827882.
    if (n > 0 && constraint.getLeq() > std::numeric_limits<int32_t>::max() / n)
        throw std::length_error("SWC_Encoder: counter table too large");
}

int64_t SWC_Encoder::encodingValue(const SimplePBConstraint& constraint) {
    const int64_t m = saturatedProduct(constraint.getN(), constraint.getLeq());
    // m counts the n * k counter variables; BOTH doubles the clause factor because it adds the
    // converse clauses.
    return valueFunction(saturatedProduct(constraint.getComparator() == PBEnc::BOTH ? 4 : 2, m), m);
}

int64_t SWC_Encoder::encodingValue(const std::shared_ptr<IncSimplePBConstraint>& constraint) {
    const int64_t m = saturatedProduct(constraint->getN(), constraint->getLeq());
    return valueFunction(saturatedProduct(4, m), m);
}

void SWC_Encoder::encode_intern(const SimplePBConstraint& constraint, ClauseDatabase& formula,
                                AuxVarManager& auxvars, bool complete) {
    outputs.clear();
    // Lower bounds, now or set later, need s(i, j) to imply a real sum of j, and only the converse
    // clauses give that.
    complete = constraint.getComparator() == PBEnc::BOTH || complete || incremental_mode;

    const auto& lits = constraint.getWeightedLiterals();
    const int64_t n = static_cast<int64_t>(lits.size());
    const int64_t k = constraint.getLeq();
    // Weights in 1..k keep every column used below inside 1..k.
    if (n < 1 || k < 1) throw std::invalid_argument("SWC_Encoder: constraint is not in pre-encoded form");
    for (const auto& wl : lits)
        if (wl.weight < 1 || wl.weight > k)
            throw std::invalid_argument("SWC_Encoder: constraint is not in pre-encoded form");

    if (constraint.getComparator() == PBEnc::BOTH && constraint.getGeq() > k)
        throw std::invalid_argument("SWC_Encoder: lower bound above the upper bound");

    refuseIfTableTooLarge(constraint);
    const int64_t cols = k + 1;
    // Row-major with row and column 0 unused: for k = 3, s(2, 3) is slot 2 * 4 + 3 = 11.
    std::vector<int32_t> table(static_cast<std::size_t>((n + 1) * cols), 0);
    auto s = [&](int64_t i, int64_t j) -> int32_t& { return table[static_cast<std::size_t>(i * cols + j)]; };
    auto x = [&](int64_t i) { return lits[static_cast<std::size_t>(i - 1)].lit; };
    auto w = [&](int64_t i) { return lits[static_cast<std::size_t>(i - 1)].weight; };

    for (int64_t i = 1; i <= n; ++i)
        for (int64_t j = 1; j <= k; ++j) s(i, j) = auxvars.getVariable();

    for (int64_t i = 1; i <= n - 1; ++i)
        for (int64_t j = 1; j <= k; ++j) formula.addClause(-s(i, j), s(i + 1, j));
    for (int64_t i = 1; i <= n; ++i)
        for (int64_t j = 1; j <= w(i); ++j) formula.addClause(-x(i), s(i, j));
    // j stops at k - w(i) so that j + w(i) never passes k.
    for (int64_t i = 2; i <= n; ++i)
        for (int64_t j = 1; j <= k - w(i); ++j) formula.addClause(-s(i - 1, j), -x(i), s(i, j + w(i)));
    if (complete) {
        for (int64_t i = 2; i <= n; ++i)
            for (int64_t j = 1; j <= k; ++j) formula.addClause(-s(i, j), x(i), s(i - 1, j));
        for (int64_t i = 2; i <= n; ++i)
            for (int64_t j = w(i) + 1; j <= k; ++j) formula.addClause(-s(i, j), s(i - 1, j), s(i - 1, j - w(i)));
        for (int64_t j = 1; j <= w(1); ++j) formula.addClause(-s(1, j), x(1));
    }
    for (int64_t j = w(1) + 1; j <= k; ++j) formula.addClause(-s(1, j));

    if (incremental_mode)
        for (int64_t j = 1; j <= k; ++j) outputs.push_back(s(n, j));

    PBEnc::ConditionalScope scope(formula, constraint.getConditionals());
    // Overflow clauses: with k = 5 and w(i) = 3, s(i-1, 3) forbids x(i), since 3 + 3 > 5. Only
    // these clauses and the lower-bound units are added under the conditionals.
    for (int64_t i = 2; i <= n; ++i) formula.addClause(-s(i - 1, k + 1 - w(i)), -x(i));
    if (constraint.getComparator() == PBEnc::BOTH)
        for (int64_t j = 1; j <= constraint.getGeq(); ++j) formula.addClause(s(n, j));
}

void SWC_Encoder::SWCIncData::encodeNewLeq(int64_t newLeq, ClauseDatabase& formula, AuxVarManager&,
                                           std::vector<int32_t> conditionals) {
    if (newLeq < 0 || newLeq >= static_cast<int64_t>(outputs.size()))
        throw std::invalid_argument("SWC_Encoder: new upper bound outside the encoded range");
    PBEnc::ConditionalScope scope(formula, conditionals);
    // outputs[newLeq] is s(n, newLeq + 1), so forbidding it caps the sum at newLeq.
    formula.addClause(-outputs[static_cast<std::size_t>(newLeq)]);
}

void SWC_Encoder::SWCIncData::encodeNewGeq(int64_t newGeq, ClauseDatabase& formula, AuxVarManager&,
                                           std::vector<int32_t> conditionals) {
    if (newGeq > static_cast<int64_t>(outputs.size()))
        throw std::invalid_argument("SWC_Encoder: new lower bound outside the encoded range");
    PBEnc::ConditionalScope scope(formula, conditionals);
    // newGeq = 2 asserts s(n, 2); zero or below adds nothing.
    if (newGeq > 0) formula.addClause(outputs[static_cast<std::size_t>(newGeq - 1)]);
}
