#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "expressions/expression.hpp"
#include "pb_encoding/flat_clauses.hpp"

class PbEncoder;

namespace expressions_detail {

// A negated variable as a node of its own (other literals as they are), so
// that no operation node of an encoding's clauses is one of its terms'.
BooleanExpression ownLiteralNode(const BooleanExpression& literal);

// How an encoding keeps the auxiliaries it draws: their nodes, for
// expressions built from it, or only their names, for clauses that go
// straight into a container.
enum class AuxiliaryForm { Nodes, Names };

// The clauses of one pseudo-Boolean encoding in the encoder's own numbers,
// and the literal each number stands for: the kept terms under 1..m, a fresh
// auxiliary for each further number the encoder used (drawn in order of first
// occurrence), and after those the terms forced false, each in a unit clause
// of its own after the encoder's clauses.
class EncodedClauses {
public:
    // No clause.
    EncodedClauses() = default;

    // Sum of k * x over the terms <= bound. A bound below the smallest
    // reachable sum gives one empty clause, one at or above the largest gives
    // no clause, without encoding; otherwise a coefficient or bound outside
    // 32 bits is a runtime error.
    static EncodedClauses encode(const std::vector<std::pair<int64_t, BooleanExpression>>& terms, int64_t bound,
                                 PbEncoder& encoder, const NewAuxFn& new_aux_fn, AuxiliaryForm form);

    size_t size() const { return clauses_.size(); }
    // Hands the clauses over; the numbers keep their terms and auxiliaries.
    FlatClauses releaseClauses() { return std::move(clauses_); }
    const int32_t* begin(size_t clause) const { return clauses_.begin(clause); }
    const int32_t* end(size_t clause) const { return clauses_.end(clause); }

    // One more than the largest number. The kept terms are 1..keptTerms(),
    // the forced ones from firstForced() on, auxiliaries between them.
    size_t numbers() const { return first_forced_ + forced_.size(); }
    size_t keptTerms() const { return kept_.size(); }
    size_t firstForced() const { return first_forced_; }
    bool isTerm(size_t number) const { return number <= kept_.size() || number >= first_forced_; }
    const BooleanExpression& term(size_t number) const;
    // The auxiliary of a number that occurs: its node (AuxiliaryForm::Nodes
    // only), its name, and n when the name is "aux_<n>" (numbered_names.hpp).
    const std::shared_ptr<const Bool>& auxiliary(size_t number) const;
    std::string auxiliaryName(size_t number) const;
    std::optional<uint64_t> auxiliaryNumber(size_t number) const {
        if (first_number_) return *first_number_ + slot(number);
        return listedAuxiliaryNumber(number);
    }
    // The smallest and the largest n of the auxiliaries named "aux_<n>"
    // (AuxiliaryForm::Names), and how many names are not of that form.
    std::optional<std::pair<uint64_t, uint64_t>> auxiliaryNumberRange() const;
    size_t unnumberedNames() const {
        return kept_.size() + forced_.size() + auxiliary_texts_.size() + auxiliary_nodes_.size();
    }

    // For every term, and for every auxiliary unless the generator is
    // defaultNewAux (whose names nothing looks up): bit 1 when its number
    // occurs positively, bit 2 negatively.
    const std::vector<uint8_t>& occurrenceSigns() const { return signs_; }

    // The numbers that occur, in the order in which the clauses taken from
    // the last to the first (each from its first literal) first meet them.
    const std::vector<uint32_t>& feedingOrder() const { return feed_order_; }

    // Each clause as a left-nested disjunction (the constant false when it is
    // empty); the literal of a number is one node shared by all its
    // occurrences of one sign, a new node unless it is a variable
    // (AuxiliaryForm::Nodes only). A negated term that occurs negatively is
    // Not of the term, or with Negation::Cancelled its variable, as NNF has it.
    enum class Negation { Kept, Cancelled };
    std::vector<BooleanExpression> clauseExpressions(Negation doubled = Negation::Kept) const;

private:
    // Notes the signs of the terms (and of the auxiliaries too), the feeding
    // order and the draw order of the auxiliaries; gives how many occur.
    uint32_t noteOccurrences(bool auxiliarySigns);
    // Draws that many auxiliaries, in that order.
    void drawAuxiliaries(uint32_t count, const NewAuxFn& new_aux_fn, AuxiliaryForm form);
    void addName(std::optional<uint64_t> number, const std::string& text);
    std::optional<uint64_t> listedAuxiliaryNumber(size_t number) const;
    size_t slot(size_t number) const { return auxiliary_slots_[number] - 1; }

    FlatClauses clauses_;
    std::vector<BooleanExpression> kept_;
    std::vector<BooleanExpression> forced_;
    size_t first_forced_ = 1;
    // Per auxiliary that occurs: 1 + its index in draw order (the order of
    // first occurrence).
    std::vector<uint32_t> auxiliary_slots_;
    std::vector<std::shared_ptr<const Bool>> auxiliary_nodes_;
    // AuxiliaryForm::Names from defaultNewAux: the auxiliaries are named
    // "aux_<first_number_ + i>" in draw order.
    std::optional<uint64_t> first_number_;
    // Other AuxiliaryForm::Names: n | kNumbered for "aux_<n>", else the
    // index of the name in auxiliary_texts_.
    std::vector<uint64_t> auxiliary_names_;
    std::vector<std::string> auxiliary_texts_;
    uint64_t lowest_number_ = UINT64_MAX;
    uint64_t highest_number_ = 0;
    std::vector<uint8_t> signs_;
    std::vector<uint32_t> feed_order_;
};

}  // namespace expressions_detail
