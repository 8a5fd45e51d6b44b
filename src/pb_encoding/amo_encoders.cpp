#include "pb_encoding/amo_encoders.hpp"

#include <cmath>
#include <iostream>

#include "pb_encoding/clause_helpers.hpp"

using PBEnc::addClauseOf;
using PBEnc::ConditionalScope;

bool isExactlyOne(const SimplePBConstraint& constraint) {
    return constraint.getComparator() == PBEnc::Comparator::BOTH && constraint.getGeq() == 1;
}

void encodeAmoFrame(const SimplePBConstraint& constraint, ClauseDatabase& formula,
                    const PBConfigClass& config, const char* announcement,
                    std::vector<int32_t>& literals, bool addExactlyOneClause,
                    const std::function<void()>& encodeLiterals) {
    ConditionalScope conditionals(formula, constraint.getConditionals());
    if (config.print_used_encodings) std::cout << announcement << std::endl;
    literals.clear();
    for (const auto& wl : constraint.getWeightedLiterals()) literals.push_back(wl.lit);
    if (addExactlyOneClause && isExactlyOne(constraint)) formula.addClause(literals);
    encodeLiterals();
}

int32_t ceilLog2(int64_t n) {
    if (n <= 1) return 0;
    return static_cast<int32_t>(std::ceil(std::log2(static_cast<double>(n))));
}

void addBinaryCodeClauses(const std::vector<std::vector<int32_t>>& groups,
                          const std::vector<int32_t>& bits, ClauseDatabase& formula) {
    const int64_t g = static_cast<int64_t>(groups.size());
    const int64_t k = static_cast<int64_t>(bits.size());
    const int64_t pairOwners = (int64_t{1} << k) - g;
    for (int64_t j = 0; j < g; ++j) {
        const bool ownsPair = j < pairOwners;
        const int64_t code = ownsPair ? 2 * j : 2 * pairOwners + (j - pairOwners);
        const int64_t gray = grayCode(code);
        const int64_t grayNext = grayCode(code + 1);
        for (int64_t i = 0; i < k; ++i) {
            const int64_t bit = (gray >> i) & 1;
            if (ownsPair && bit != ((grayNext >> i) & 1)) continue;
            const int32_t b = bit ? bits[static_cast<size_t>(i)] : -bits[static_cast<size_t>(i)];
            for (int32_t x : groups[static_cast<size_t>(j)]) addClauseOf(formula, {-x, b});
        }
    }
}

// ---- pairwise ----

Naive_amo_encoder::Naive_amo_encoder(std::shared_ptr<PBConfigClass>& config) : Encoder(config) {}

void Naive_amo_encoder::encode_intern(std::vector<int32_t>& x, ClauseDatabase& formula) {
    for (size_t i = 0; i + 1 < x.size(); ++i)
        for (size_t j = i + 1; j < x.size(); ++j) addClauseOf(formula, {-x[i], -x[j]});
}

void Naive_amo_encoder::encode(const SimplePBConstraint& constraint, ClauseDatabase& formula,
                               AuxVarManager&) {
    encodeAmoFrame(constraint, formula, *config, "c encode with naive amo encoder", literals_, true,
                   [&] { encode_intern(literals_, formula); });
}

int64_t Naive_amo_encoder::encodingValue(const SimplePBConstraint& constraint) {
    const int64_t n = constraint.getN();
    return (n + n * n) / 2;
}

// ---- nested ----

AMO_Encoder::AMO_Encoder(std::shared_ptr<PBConfigClass>& config) : Encoder(config) {}

void AMO_Encoder::encode_intern(std::vector<int32_t>& x, ClauseDatabase& formula,
                                AuxVarManager& auxvars) {
    const size_t n = x.size();
    if (n <= 1) return;
    if (n <= 4) {
        for (size_t i = 0; i + 1 < n; ++i)
            for (size_t j = i + 1; j < n; ++j) addClauseOf(formula, {-x[i], -x[j]});
        return;
    }
    const size_t h = n / 2;
    std::vector<int32_t> first(x.begin(), x.begin() + static_cast<long>(h));
    std::vector<int32_t> second(x.begin() + static_cast<long>(h), x.end());
    const int32_t y = auxvars.getVariable();
    first.push_back(y);
    second.push_back(-y);
    encode_intern(first, formula, auxvars);
    encode_intern(second, formula, auxvars);
}

int64_t AMO_Encoder::clauseCount(int32_t n) {
    if (n <= 1) return 0;
    if (n == 2) return 1;
    if (n == 3) return 3;
    if (n == 4) return 6;
    ++splits_;
    return clauseCount(n / 2 + 1) + clauseCount((n + 1) / 2 + 1);
}

void AMO_Encoder::encodeEq(const SimplePBConstraint& constraint, ClauseDatabase& formula,
                           AuxVarManager&) {
    literals_.clear();
    for (const auto& wl : constraint.getWeightedLiterals()) literals_.push_back(wl.lit);
    formula.addClause(literals_);
}

void AMO_Encoder::encode(const SimplePBConstraint& constraint, ClauseDatabase& formula,
                         AuxVarManager& auxvars) {
    encodeAmoFrame(constraint, formula, *config, "c encode with nested amo encoder", literals_,
                   false, [&] {
                       if (isExactlyOne(constraint)) encodeEq(constraint, formula, auxvars);
                       encode_intern(literals_, formula, auxvars);
                   });
}

int64_t AMO_Encoder::encodingValue(const SimplePBConstraint& constraint) {
    splits_ = 0;
    const int64_t clauses = clauseCount(constraint.getN());
    splits_ = 0;
    return clauses;
}

// ---- sequential ----

BDD_Seq_Amo::BDD_Seq_Amo(std::shared_ptr<PBConfigClass>& config) : Encoder(config) {}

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
    addClauseOf(formula, {s[n - 2], -x[n - 2]});
    addClauseOf(formula, {-s[n - 2], -x[n - 1]});
}

void BDD_Seq_Amo::encode(const SimplePBConstraint& constraint, ClauseDatabase& formula,
                         AuxVarManager& auxvars) {
    encodeAmoFrame(constraint, formula, *config, "c encode with BDD Seq Amo", literals_, true,
                   [&] { encode_intern(literals_, formula, auxvars); });
}

int64_t BDD_Seq_Amo::encodingValue(const SimplePBConstraint& constraint) {
    return 3 * static_cast<int64_t>(constraint.getN()) - 4;
}

// ---- binary ----

Binary_AMO_Encoder::Binary_AMO_Encoder(std::shared_ptr<PBConfigClass>& config)
    : Encoder(config) {}

void Binary_AMO_Encoder::encode_intern(std::vector<int32_t>& x, ClauseDatabase& formula,
                                       AuxVarManager&) {
    std::vector<std::vector<int32_t>> groups;
    groups.reserve(x.size());
    for (int32_t lit : x) groups.push_back({lit});
    addBinaryCodeClauses(groups, bits_, formula);
}

void Binary_AMO_Encoder::encode(const SimplePBConstraint& constraint, ClauseDatabase& formula,
                                AuxVarManager& auxvars) {
    encodeAmoFrame(constraint, formula, *config, "c encode with binary amo", literals_, true, [&] {
        const int32_t n = static_cast<int32_t>(literals_.size());
        k_ = ceilLog2(n);
        m_ = int32_t{1} << k_;
        u_ = 2 * (m_ - n);
        bits_.clear();
        for (int32_t i = 0; i < k_; ++i) bits_.push_back(auxvars.getVariable());
        encode_intern(literals_, formula, auxvars);
    });
}

int64_t Binary_AMO_Encoder::encodingValue(const SimplePBConstraint& constraint) {
    const int64_t n = constraint.getN();
    return static_cast<int64_t>(static_cast<double>(n) * ceilLog2(n));
}
