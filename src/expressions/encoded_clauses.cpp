/*
 * Turns a weighted sum constraint, the sum of coefficient times term at most a bound, into clauses
 * over numbered literals, and maps the numbers back to expressions. encode folds constant terms
 * into the bound, settles constraints that are always true or never true, and forces out terms too
 * heavy for the 32-bit encoder with unit clauses. It passes the remaining terms to PbEncoder as
 * numbers 1..n, and the encoder's own variables become auxiliaries. noteOccurrences then records
 * signs, feeding order and each auxiliary's rank by first position, and drawAuxiliaries names the
 * auxiliaries. clauseExpressions rebuilds each clause as an OR of cached literal expressions.
 */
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

// Marks a number in auxiliary_names_ (numbers are below kNumberedNameLimit).
constexpr uint64_t kNumbered = kNumberedNameLimit;
// Marks a number not yet met; every literal position must stay below it.
constexpr uint32_t kUnmet = UINT32_MAX;

bool fits32(int64_t value) {
    return value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max();
}

// Bit 1 for a positive literal, bit 2 for a negative one.
uint8_t signOf(int32_t literal) { return literal < 0 ? 2 : 1; }

// The encoder's literals are above -2^31.
uint64_t largestVariable(const FlatClauses& clauses) {
    // The largest variable the encoder emits tells where its auxiliaries end, above the term
    // numbers.
    int32_t largest = 0;
    for (const int32_t d : clauses.literals) largest = std::max(largest, d < 0 ? -d : d);
    return static_cast<uint64_t>(largest);
}

}  // namespace

BooleanExpression ownLiteralNode(const BooleanExpression& literal) {
    // A unary node whose operand is of alternative 0 is rebuilt as a new node with the same type
    // and operand; any other expression is returned unchanged.
    if (literal.index() == 1 && std::get<1>(literal)->operand.index() == 0) {
        return UnaryOperation::create(std::get<1>(literal)->type, std::get<1>(literal)->operand);
    }
    return literal;
}

EncodedClauses EncodedClauses::encode(const std::vector<std::pair<int64_t, BooleanExpression>>& terms, int64_t bound,
                                      PbEncoder& encoder, const NewAuxFn& new_aux_fn, AuxiliaryForm form) {
    EncodedClauses encoded;
    if (terms.empty()) {
        // With no terms the sum is 0: a negative bound can never hold and gives one empty clause;
        // otherwise no clause is needed.
        if (bound < 0) encoded.clauses_.add(nullptr, nullptr);
        return encoded;
    }

    std::vector<std::pair<int64_t, const BooleanExpression*>> kept;
    for (const auto& [k, x] : terms) {
        if (x.index() == 4) {
            // A true constant moves its coefficient into the bound and a false one adds nothing.
            // Example: 3·true + 2x ≤ 4 becomes 2x ≤ 1.
            if (std::get<4>(x)) bound = checkedSubtract(bound, k);
            continue;
        }
        kept.emplace_back(k, &x);
    }
    // Negative and positive coefficients are summed separately in 128 bits, so many 64-bit values
    // cannot overflow. A bound below smallest cannot be met even by the least sum, which gives an
    // empty clause; a bound at or above largest holds for every assignment, which gives no clause.
    __int128 smallest = 0;
    __int128 largest = 0;
    for (const auto& term : kept) (term.first < 0 ? smallest : largest) += term.first;
    if (bound < smallest) {
        encoded.clauses_.add(nullptr, nullptr);
        return encoded;
    }
    if (bound >= largest) return encoded;

    // A term too heavy for the encoder whose literal alone would exceed the
    // bound: the literal is false, and the term leaves the sum.
    size_t keptCount = 0;
    for (const auto& term : kept) {
        // Example: coefficients 5 and 2^40, bound 10 and no negatives: 0 + 2^40 > 10, so the heavy
        // term is forced false and largest drops to 5.
        if (!fits32(term.first) && term.first > 0 && smallest + term.first > bound) {
            encoded.forced_.push_back(*term.second);
            largest -= term.first;
        } else {
            kept[keptCount++] = term;
        }
    }
    kept.resize(keptCount);
    uint64_t largestNumber = kept.size();
    // Removing forced terms can make the constraint always true; the encoder is then skipped and
    // only the unit clauses below remain.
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
            // The encoder sees the kept terms as variables 1..n in order, so number i stands for
            // kept_[i - 1].
            literals.push_back(static_cast<int64_t>(literals.size()) + 1);
            weights.push_back(static_cast<int32_t>(k));
        }
        encoded.clauses_ = encoder.encode_weighted_flat(literals, weights, static_cast<int32_t>(bound),
                                                        Korvanel::PbConstraint::OP::LTE, 0);
        largestNumber = std::max(largestNumber, largestVariable(encoded.clauses_));
    }
    // Forced terms are numbered right after. Example: 3 kept terms, encoder variables up to 7 and
    // 2 forced terms give first_forced_ 8 and the unit clauses -8 and -9.
    encoded.first_forced_ = largestNumber + 1;
    // Each number, the largest being numbers() - 1, must be negatable as an int32_t literal.
    if (encoded.numbers() - 1 > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) {
        throw std::runtime_error("Invalid literal in encoding");
    }
    for (size_t i = 0; i < encoded.forced_.size(); ++i) {
        const int32_t unit = -static_cast<int32_t>(encoded.first_forced_ + i);
        encoded.clauses_.add(&unit, &unit + 1);
    }
    // Auxiliary signs are gathered only when the caller supplies its own generator.
    const uint32_t auxiliaries = encoded.noteOccurrences(!isDefaultGenerator(new_aux_fn));
    encoded.drawAuxiliaries(auxiliaries, new_aux_fn, form);
    return encoded;
}

uint32_t EncodedClauses::noteOccurrences(bool auxiliarySigns) {
    const std::vector<int32_t>& literals = clauses_.literals;
    // Positions of first occurrences are kept in 32 bits.
    if (literals.size() >= kUnmet) {
        throw std::runtime_error("Pseudo-Boolean encoding too large (2^32 - 1 literals or more)");
    }
    signs_.assign(numbers(), 0);
    auxiliary_slots_.assign(numbers(), kUnmet);
    feed_order_.resize(numbers());
    // Plain locals: the byte stores could alias the members.
    uint8_t* const signs = signs_.data();
    uint32_t* const firsts = auxiliary_slots_.data();
    uint32_t* const order = feed_order_.data();
    const int32_t* const flat = literals.data();
    const size_t* const ends = clauses_.ends.data();
    const uint32_t lastKept = static_cast<uint32_t>(kept_.size());
    const uint32_t firstForced = static_cast<uint32_t>(first_forced_);
    // One pass in the order of feeding (clauses from the last, literals
    // from the first), without a branch on first occurrences, which come
    // irregularly.
    size_t met = 0;
    size_t end = literals.size();
    for (size_t clause = clauses_.size(); clause-- > 0;) {
        const size_t begin = clause == 0 ? 0 : ends[clause - 1];
        for (size_t position = begin; position < end; ++position) {
            const int32_t d = flat[position];
            const uint32_t number = d < 0 ? -d : d;
            // Term and forced numbers always get signs; auxiliaries get them only in the later
            // pass, when asked for.
            if (number <= lastKept || number >= firstForced) signs[number] |= signOf(d);
            const uint32_t first = firsts[number];
            // The number is written to order[met] every time, but met advances only on a first
            // meeting, so a repeated number is overwritten by the next one.
            order[met] = number;
            met += first == kUnmet;
            // The min is needed because clauses are walked backwards, so a later visit can have a
            // smaller position.
            firsts[number] = std::min(first, static_cast<uint32_t>(position));
        }
        end = begin;
    }
    feed_order_.resize(met);
    if (auxiliarySigns) {
        for (const int32_t d : literals) signs[d < 0 ? -d : d] |= signOf(d);
    }

    // The auxiliaries in order of their first positions.
    std::vector<uint64_t> isFirst((literals.size() + 63) / 64, 0);
    for (size_t number = lastKept + 1; number < firstForced; ++number) {
        if (firsts[number] != kUnmet) isFirst[firsts[number] / 64] |= uint64_t{1} << (firsts[number] % 64);
    }
    uint32_t drawn = 0;
    for (size_t word = 0; word < isFirst.size(); ++word) {
        for (uint64_t bits = isFirst[word]; bits != 0; bits &= bits - 1) {
            // The lowest set bit is the next first position in ascending order; bits &= bits - 1
            // then clears it.
            const int32_t d = flat[word * 64 + static_cast<size_t>(__builtin_ctzll(bits))];
            // For auxiliaries, auxiliary_slots_ now holds a 1-based rank instead of a position.
            firsts[d < 0 ? -d : d] = ++drawn;
        }
    }
    return drawn;
}

void EncodedClauses::drawAuxiliaries(uint32_t count, const NewAuxFn& new_aux_fn, AuxiliaryForm form) {
    if (count == 0) return;
    // defaultNewAux is Bool::create(numberedName(nextAuxiliaryNumber())):
    // for names alone, the numbers are all it takes, drawn at once unless
    // names of variables lie among them.
    if (form == AuxiliaryForm::Names && isDefaultGenerator(new_aux_fn)) {
        // A block lying wholly below kNumberedNameLimit is stored as just its first number and
        // range, and names are derived from the slot when asked for. Otherwise each number is
        // listed one at a time, taken from the block if there is one, else drawn singly.
        const std::optional<uint64_t> first = nextAuxiliaryBlock(count);
        if (first && kNumberedNameLimit - *first >= count) {
            first_number_ = first;
            lowest_number_ = *first;
            highest_number_ = *first + count - 1;
            return;
        }
        for (uint64_t i = 0; i < count; ++i) {
            const uint64_t number = first ? *first + i : nextAuxiliaryNumber();
            addName(number, numberedName(number));
        }
        return;
    }
    // Any other generator or form calls the generator once per auxiliary: the Nodes form keeps the
    // nodes, and the Names form keeps only their names.
    for (uint32_t i = 0; i < count; ++i) {
        std::shared_ptr<const Bool> aux = drawAuxiliary(new_aux_fn);
        if (form == AuxiliaryForm::Nodes) {
            auxiliary_nodes_.push_back(std::move(aux));
        } else {
            addName(numberOfNumberedName(aux->name), aux->name);
        }
    }
}

void EncodedClauses::addName(std::optional<uint64_t> number, const std::string& text) {
    // A number below the limit is stored tagged with kNumbered and widens the numeric range; any
    // other name is stored as an index into auxiliary_texts_.
    if (number && *number < kNumberedNameLimit) {
        auxiliary_names_.push_back(*number | kNumbered);
        lowest_number_ = std::min(lowest_number_, *number);
        highest_number_ = std::max(highest_number_, *number);
    } else {
        auxiliary_names_.push_back(auxiliary_texts_.size());
        auxiliary_texts_.push_back(text);
    }
}

const BooleanExpression& EncodedClauses::term(size_t number) const {
    // Kept terms hold numbers 1..kept_.size() and forced terms run from first_forced_ on; the
    // numbers in between are auxiliaries, which isTerm sends elsewhere.
    return number <= kept_.size() ? kept_[number - 1] : forced_[number - first_forced_];
}

const std::shared_ptr<const Bool>& EncodedClauses::auxiliary(size_t number) const {
    // auxiliary_nodes_ is filled only in the Nodes form.
    return auxiliary_nodes_[slot(number)];
}

std::string EncodedClauses::auxiliaryName(size_t number) const {
    // The forms are checked in turn: a drawn block, then nodes, then a listed name.
    if (first_number_) return numberedName(*first_number_ + slot(number));
    if (!auxiliary_nodes_.empty()) return auxiliary(number)->name;
    const uint64_t name = auxiliary_names_[slot(number)];
    return name & kNumbered ? numberedName(name & ~kNumbered) : auxiliary_texts_[name];
}

std::optional<std::pair<uint64_t, uint64_t>> EncodedClauses::auxiliaryNumberRange() const {
    if (lowest_number_ > highest_number_) return std::nullopt;
    return std::make_pair(lowest_number_, highest_number_);
}

std::optional<uint64_t> EncodedClauses::listedAuxiliaryNumber(size_t number) const {
    // A node's number is recovered by parsing its name; a listed text name has no number.
    if (!auxiliary_nodes_.empty()) return numberOfNumberedName(auxiliary(number)->name);
    const uint64_t name = auxiliary_names_[slot(number)];
    if (name & kNumbered) return name & ~kNumbered;
    return std::nullopt;
}

std::vector<BooleanExpression> EncodedClauses::clauseExpressions(Negation doubled) const {
    // The constant false marks a literal not made yet.
    std::vector<BooleanExpression> positive(numbers(), BooleanExpression{false});
    std::vector<BooleanExpression> negative(numbers(), BooleanExpression{false});
    // Each literal is built once per sign and cached, so clauses that share a literal share its
    // node. With Negation::Cancelled, negating a term that is already a negated variable yields
    // that variable itself.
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
        // An empty clause cannot be satisfied and becomes the constant false.
        if (begin(clause) == end(clause)) {
            result.emplace_back(false);
            continue;
        }
        BooleanExpression disjunction = literal(*begin(clause));
        for (const int32_t* d = begin(clause) + 1; d != end(clause); ++d) {
            // The disjunction nests to the left: literals a, b, c give OR(OR(a, b), c).
            disjunction = BinaryOperation::create(BinaryOperation::Type::OR, std::move(disjunction), literal(*d));
        }
        result.push_back(std::move(disjunction));
    }
    return result;
}

}  // namespace expressions_detail
