#include "expressions/encoded_clauses.hpp"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>

#include <korvanel/pb_constraint.hpp>

#include "expressions/auxiliary_variables.hpp"
#include "expressions/checked_arithmetic.hpp"
#include "expressions/expression_kinds.hpp"
#include "expressions/nodes.hpp"
#include "expressions/numbered_names.hpp"
#include "pb_encoding/pb_encoder.hpp"

namespace expressions_detail {

namespace {

constexpr uint64_t kNumbered = uint64_t{1} << 63;

// Whether defaultNewAux names its n-th auxiliary numberedName(n), so that
// drawing n stands for drawing the node.
bool defaultNamesAreNumbered() {
    static const bool numbered = auxiliaryName(0) == numberedName(0) && auxiliaryName(907) == numberedName(907);
    return numbered;
}

bool fits32(int64_t value) {
    return value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max();
}

}  // namespace

BooleanExpression ownLiteralNode(const BooleanExpression& literal) {
    if (literal.index() == 1 && std::get<1>(literal)->operand.index() == 0) {
        return UnaryOperation::create(std::get<1>(literal)->type, std::get<1>(literal)->operand);
    }
    return literal;
}

EncodedClauses EncodedClauses::encode(const std::vector<std::pair<int64_t, BooleanExpression>>& terms, int64_t bound,
                                      PbEncoder& encoder, const NewAuxFn& new_aux_fn, AuxiliaryForm form) {
    EncodedClauses encoded;
    if (terms.empty()) {
        if (bound < 0) encoded.clauses_.add_clause({});
        return encoded;
    }

    std::vector<std::pair<int64_t, const BooleanExpression*>> kept;
    for (const auto& [k, x] : terms) {
        if (x.index() == 4) {
            if (std::get<4>(x)) bound = checkedSubtract(bound, k);
            continue;
        }
        kept.emplace_back(k, &x);
    }
    __int128 smallest = 0;
    __int128 largest = 0;
    for (const auto& term : kept) (term.first < 0 ? smallest : largest) += term.first;
    if (bound < smallest) {
        encoded.clauses_.add_clause({});
        return encoded;
    }
    if (bound >= largest) return encoded;

    // A term too heavy for the encoder whose literal alone would exceed the
    // bound: the literal is false, and the term leaves the sum.
    size_t keptCount = 0;
    for (const auto& term : kept) {
        if (!fits32(term.first) && term.first > 0 && smallest + term.first > bound) {
            encoded.forced_.push_back(*term.second);
            largest -= term.first;
        } else {
            kept[keptCount++] = term;
        }
    }
    kept.resize(keptCount);
    if (bound < largest) {
        if (!fits32(bound)) {
            throw std::runtime_error("Pseudo-Boolean bound out of the 32-bit range (" + std::to_string(bound) + ")");
        }
        std::vector<int64_t> literals;
        std::vector<int32_t> weights;
        literals.reserve(kept.size());
        weights.reserve(kept.size());
        encoded.kept_.reserve(kept.size());
        for (const auto& [k, x] : kept) {
            if (!fits32(k)) {
                throw std::runtime_error("Pseudo-Boolean coefficient out of the 32-bit range (" + std::to_string(k) +
                                         ")");
            }
            encoded.kept_.push_back(*x);
            literals.push_back(static_cast<int64_t>(literals.size()) + 1);
            weights.push_back(static_cast<int32_t>(k));
        }
        encoder.encode_weighted(literals, weights, static_cast<int32_t>(bound), Korvanel::PbConstraint::OP::LTE,
                                encoded.clauses_);
    }
    encoded.first_forced_ = std::max<size_t>(encoded.kept_.size(), encoded.clauses_.max_var()) + 1;
    encoded.drawAuxiliaries(new_aux_fn, form);
    encoded.signs_.resize(encoded.numbers(), 0);
    for (size_t i = 0; i < encoded.forced_.size(); ++i) {
        encoded.clauses_.add_clause({-static_cast<int64_t>(encoded.first_forced_ + i)});
        encoded.signs_[encoded.first_forced_ + i] = 2;
    }
    return encoded;
}

bool isDefaultGenerator(const NewAuxFn& new_aux_fn) {
    const auto* function = new_aux_fn.target<std::shared_ptr<const Bool> (*)()>();
    return function != nullptr && *function == &defaultNewAux;
}

void EncodedClauses::drawAuxiliaries(const NewAuxFn& new_aux_fn, AuxiliaryForm form) {
    const size_t first = kept_.size() + 1;
    auxiliary_slots_.assign(first_forced_ - first, 0);
    // defaultNewAux is Bool::create(auxiliaryName(nextAuxiliaryNumber())):
    // for names alone, the number is all it takes.
    const bool numbersOnly = form == AuxiliaryForm::Names && isDefaultGenerator(new_aux_fn) && defaultNamesAreNumbered();
    signs_.assign(first_forced_, 0);
    uint32_t drawn = 0;
    for (size_t clause = 0; clause < clauses_.size(); ++clause) {
        for (const int32_t* d = begin(clause); d != end(clause); ++d) {
            const size_t number = *d < 0 ? -static_cast<int64_t>(*d) : *d;
            signs_[number] |= *d < 0 ? 2 : 1;
            if (number < first || auxiliary_slots_[number - first] != 0) continue;
            std::optional<uint64_t> auxiliaryNumber;
            std::shared_ptr<const Bool> aux;
            if (numbersOnly) {
                auxiliaryNumber = nextAuxiliaryNumber();
            } else {
                aux = drawAuxiliary(new_aux_fn);
                if (form == AuxiliaryForm::Names) auxiliaryNumber = numberOfNumberedName(aux->name);
            }
            auxiliary_slots_[number - first] = ++drawn;
            if (form == AuxiliaryForm::Nodes) {
                auxiliary_nodes_.push_back(std::move(aux));
            } else if (auxiliaryNumber && *auxiliaryNumber < kNumbered) {
                auxiliary_names_.push_back(*auxiliaryNumber | kNumbered);
                lowest_number_ = std::min(lowest_number_, *auxiliaryNumber);
                highest_number_ = std::max(highest_number_, *auxiliaryNumber);
            } else {
                auxiliary_names_.push_back(auxiliary_texts_.size());
                auxiliary_texts_.push_back(aux ? aux->name : auxiliaryName(*auxiliaryNumber));
            }
        }
    }
}

size_t EncodedClauses::slot(size_t number) const { return auxiliary_slots_[number - kept_.size() - 1] - 1; }

const BooleanExpression& EncodedClauses::term(size_t number) const {
    return number <= kept_.size() ? kept_[number - 1] : forced_[number - first_forced_];
}

const std::shared_ptr<const Bool>& EncodedClauses::auxiliary(size_t number) const {
    return auxiliary_nodes_[slot(number)];
}

std::string EncodedClauses::auxiliaryName(size_t number) const {
    if (!auxiliary_nodes_.empty()) return auxiliary(number)->name;
    const uint64_t name = auxiliary_names_[slot(number)];
    return name & kNumbered ? numberedName(name & ~kNumbered) : auxiliary_texts_[name];
}

std::optional<std::pair<uint64_t, uint64_t>> EncodedClauses::auxiliaryNumberRange() const {
    if (lowest_number_ > highest_number_) return std::nullopt;
    return std::make_pair(lowest_number_, highest_number_);
}

std::optional<uint64_t> EncodedClauses::auxiliaryNumber(size_t number) const {
    if (!auxiliary_nodes_.empty()) return numberOfNumberedName(auxiliary(number)->name);
    const uint64_t name = auxiliary_names_[slot(number)];
    if (name & kNumbered) return name & ~kNumbered;
    return std::nullopt;
}

std::vector<BooleanExpression> EncodedClauses::clauseExpressions(Negation doubled) const {
    // The constant false marks a literal not made yet.
    std::vector<BooleanExpression> positive(numbers(), BooleanExpression{false});
    std::vector<BooleanExpression> negative(numbers(), BooleanExpression{false});
    auto literal = [&](int32_t d) -> const BooleanExpression& {
        const size_t number = d < 0 ? -static_cast<int64_t>(d) : d;
        BooleanExpression& cached = d > 0 ? positive[number] : negative[number];
        if (cached.index() == 4) {
            const BooleanExpression variable = isTerm(number) ? term(number) : BooleanExpression{auxiliary(number)};
            if (d > 0) {
                cached = ownLiteralNode(variable);
            } else if (doubled == Negation::Cancelled && isNegatedVariable(variable)) {
                cached = std::get<1>(variable)->operand;
            } else {
                cached = Not(variable);
            }
        }
        return cached;
    };
    std::vector<BooleanExpression> result;
    result.reserve(size());
    for (size_t clause = 0; clause < size(); ++clause) {
        if (begin(clause) == end(clause)) {
            result.emplace_back(false);
            continue;
        }
        BooleanExpression disjunction = literal(*begin(clause));
        for (const int32_t* d = begin(clause) + 1; d != end(clause); ++d) {
            disjunction = BinaryOperation::create(BinaryOperation::Type::OR, std::move(disjunction), literal(*d));
        }
        result.push_back(std::move(disjunction));
    }
    return result;
}

}  // namespace expressions_detail
