/*
 * Implements four at-most-one encodings and their clause-count estimates. Pairwise forbids every
 * pair. Nested splits the list in halves joined by a fresh linking variable. Sequential threads a
 * chain of auxiliary variables through the literals. Binary passes each literal as a one-element
 * group to the shared binary-code clauses.
 */
#include "pb_encoding/amo_encoders.hpp"

#include "pb_encoding/clause_helpers.hpp"

using PBEnc::addClauseOf;

namespace {

// Adds n(n-1)/2 binary clauses; for example, a, b, c give {-a,-b}, {-a,-c} and {-b,-c}. With 0 or
// 1 literal nothing is added, and the i + 1 guard keeps size_t from wrapping on an empty list.
void addPairwiseClauses(const std::vector<int32_t>& x, ClauseDatabase& formula) {
    for (size_t i = 0; i + 1 < x.size(); ++i)
        for (size_t j = i + 1; j < x.size(); ++j) addClauseOf(formula, {-x[i], -x[j]});
}

}  // namespace

// ---- pairwise ----

Naive_amo_encoder::Naive_amo_encoder(std::shared_ptr<PBConfigClass>& config)
    : AmoEncoder(config, "c encode with naive amo encoder") {}

// Reads the literals only, so it needs no auxiliary variables.
void Naive_amo_encoder::encode_intern(std::vector<int32_t>& x, ClauseDatabase& formula) {
    addPairwiseClauses(x, formula);
}

void Naive_amo_encoder::encode_intern(std::vector<int32_t>& x, ClauseDatabase& formula,
                                      AuxVarManager&) {
    encode_intern(x, formula);
}

int64_t Naive_amo_encoder::encodingValue(const SimplePBConstraint& constraint) {
    const int64_t n = constraint.getN();
    // Worked value: n = 4 gives (4 + 16) / 2 = 10.
    return (n + n * n) / 2;
}

// ---- nested ----

AMO_Encoder::AMO_Encoder(std::shared_ptr<PBConfigClass>& config)
    : AmoEncoder(config, "c encode with nested amo encoder") {}

void AMO_Encoder::encode_intern(std::vector<int32_t>& x, ClauseDatabase& formula,
                                AuxVarManager& auxvars) {
    const size_t n = x.size();
    if (n <= 1) return;
    if (n <= 4) {
        addPairwiseClauses(x, formula);
        return;
    }
    // A true literal in first forces y false, and one in second forces y true, so at most one
    // literal across both halves can be true. For example, n = 5 gives first = x0, x1, y and
    // second = x2, x3, x4, -y.
    const size_t h = n / 2;
    std::vector<int32_t> first(x.begin(), x.begin() + static_cast<long>(h));
    std::vector<int32_t> second(x.begin() + static_cast<long>(h), x.end());
    const int32_t y = auxvars.getVariable();
    first.push_back(y);
    second.push_back(-y);
    encode_intern(first, formula, auxvars);
    encode_intern(second, formula, auxvars);
}

// Follows encode_intern: the halves hold n/2 and (n+1)/2 literals, each plus the link literal. For
// example, n = 5 gives clauseCount(3) + clauseCount(4) = 3 + 6 = 9.
int64_t AMO_Encoder::clauseCount(int32_t n) {
    if (n <= 1) return 0;
    if (n == 2) return 1;
    if (n == 3) return 3;
    if (n == 4) return 6;
    return clauseCount(n / 2 + 1) + clauseCount((n + 1) / 2 + 1);
}

// Adds only the clause over all literals; no at-most-one clauses and no conditional scope are
// added here.
void AMO_Encoder::encodeEq(const SimplePBConstraint& constraint, ClauseDatabase& formula,
                           AuxVarManager&) {
    loadLiterals(constraint);
    formula.addClause(literals_);
}

int64_t AMO_Encoder::encodingValue(const SimplePBConstraint& constraint) {
    return clauseCount(constraint.getN());
}

// ---- sequential ----

BDD_Seq_Amo::BDD_Seq_Amo(std::shared_ptr<PBConfigClass>& config)
    : AmoEncoder(config, "c encode with BDD Seq Amo") {}

// Uses n-1 chain variables: x[i] implies s[i], s[i] implies s[i+1], and s[i] forbids x[i+1], so
// after a true literal every later one is false. For example, n = 3 gives 3·1 + 2 = 5 clauses.
void BDD_Seq_Amo::encode_intern(std::vector<int32_t>& x, ClauseDatabase& formula,
                                AuxVarManager& auxvars) {
    const size_t n = x.size();
    if (n <= 1) return;
    chain_.clear();
    for (size_t i = 0; i + 1 < n; ++i) chain_.push_back(auxvars.getVariable());
    const auto& s = chain_;
    for (size_t i = 0; i + 2 < n; ++i) {
        addClauseOf(formula, {s[i], -x[i]});
        addClauseOf(formula, {-s[i], s[i + 1]});
        addClauseOf(formula, {-s[i], -x[i + 1]});
    }
    // The last step has no s[n-1] to pass on to, so only two clauses are added.
    addClauseOf(formula, {s[n - 2], -x[n - 2]});
    addClauseOf(formula, {-s[n - 2], -x[n - 1]});
}

int64_t BDD_Seq_Amo::encodingValue(const SimplePBConstraint& constraint) {
    // Counts 3(n-2) loop clauses plus the two final ones.
    return 3 * static_cast<int64_t>(constraint.getN()) - 4;
}

// ---- binary ----

Binary_AMO_Encoder::Binary_AMO_Encoder(std::shared_ptr<PBConfigClass>& config)
    : AmoEncoder(config, "c encode with binary amo") {}

void Binary_AMO_Encoder::encode_intern(std::vector<int32_t>& x, ClauseDatabase& formula,
                                       AuxVarManager& auxvars) {
    std::vector<std::vector<int32_t>> groups;
    groups.reserve(x.size());
    // Singleton groups let the group-based binary-code helper act on the literals directly.
    for (int32_t lit : x) groups.push_back({lit});
    addBinaryCodeClauses(groups, bits_, formula, auxvars);
}

int64_t Binary_AMO_Encoder::encodingValue(const SimplePBConstraint& constraint) {
    const int64_t n = constraint.getN();
    // The product is computed in double and truncated toward zero.
    return static_cast<int64_t>(static_cast<double>(n) * ceilLog2(n));
}
