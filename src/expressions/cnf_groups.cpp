#include "expressions/cnf_groups.hpp"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "expressions/clause_extraction.hpp"
#include "expressions/nodes.hpp"

namespace expressions_detail {

namespace {

uint32_t magnitude(int32_t literal) { return literal < 0 ? 0u - static_cast<uint32_t>(literal) : literal; }

// Numbers the literals of one distributed group through the pool, each
// number's variable once, at its first occurrence: the order in which the
// clauses of the group's expression, from the last clause to the first,
// would number them.
class DistributedNumbering {
public:
    DistributedNumbering(const EncodedClauses& clauses, DimacsVariablePool& pool) : clauses_(clauses), pool_(pool) {}

    // Numbers every variable at once and gives, per number, the DIMACS
    // literal of its positive occurrence, when all of them have a negation
    // in 32 bits. Otherwise (an error of the pool, or an id without
    // negation) nothing: the variables from the one that stopped it on are
    // left to operator(), so that an error comes at the same clause. Not
    // inlined, so that its loop keeps its values in registers.
    [[gnu::noinline]] std::optional<std::vector<int32_t>> numberAll() {
        std::vector<int32_t> literals(clauses_.numbers(), 0);
        const std::vector<uint32_t>& order = clauses_.feedingOrder();
        const size_t met = order.size();
        for (size_t k = 0; k < met; ++k) {
            int64_t literal = 0;
            try {
                literal = variableLiteral(order[k]);
            } catch (...) {
                // Raised again when the clauses reach the number.
                keep(literals, order, k);
                return std::nullopt;
            }
            if (literal == kUnnegatable || literal == -kUnnegatable) {
                keep(literals, order, k);
                literals_[order[k]] = literal;
                return std::nullopt;
            }
            literals[order[k]] = static_cast<int32_t>(literal);
        }
        return literals;
    }

    // The DIMACS literal of an encoder literal, numbering its variable first
    // when it has no number yet.
    int64_t operator()(int32_t d) {
        int64_t& literal = literals_[magnitude(d)];
        // 0 until numbered (an id 0 of a seeded pool is just looked up again).
        if (literal == 0) literal = variableLiteral(magnitude(d));
        const int64_t signedLiteral = d > 0 ? literal : -literal;
        if (signedLiteral == kUnnegatable) throwUnnegatableId();
        return signedLiteral;
    }

private:
    // Only a seeded pool can hold the id -2^31, whose negation is no 32-bit literal.
    static constexpr int64_t kUnnegatable = int64_t{1} << 31;

    // The number's literal when it occurs positively.
    int64_t variableLiteral(size_t number) {
        if (!clauses_.isTerm(number)) {
            std::optional<uint64_t> numbered = clauses_.auxiliaryNumber(number);
            return numbered ? pool_.get_numbered_variable(*numbered) : pool_.get_variable(clauses_.auxiliaryName(number));
        }
        const BooleanExpression& term = clauses_.term(number);
        if (term.index() == 0) return pool_.get_variable(std::get<0>(term)->name);
        // A term is a literal; a negated term that occurs negatively is its variable.
        if (term.index() != 1 || std::get<1>(term)->operand.index() != 0) {
            throw std::runtime_error("Invalid CNF (expected Bool)");
        }
        return -static_cast<int64_t>(pool_.get_variable(std::get<0>(std::get<1>(term)->operand)->name));
    }

    // Keeps the literals of the first `count` numbers of the order for operator().
    void keep(const std::vector<int32_t>& literals, const std::vector<uint32_t>& order, size_t count) {
        literals_.assign(literals.size(), 0);
        for (size_t k = 0; k < count; ++k) literals_[order[k]] = literals[order[k]];
    }

    const EncodedClauses& clauses_;
    DimacsVariablePool& pool_;
    std::vector<int64_t> literals_;
};

// Adds Or(head, c) for each clause c, from the last to the first, with the
// DIMACS literals literal(d) of its numbers d. Not inlined, so that its loop
// keeps its few values in registers.
template <typename Clauses, typename Literal>
[[gnu::noinline]] void addClauses(const Clauses& clauses, int64_t head, Korvanel::ClauseContainer& container,
                                  Literal literal) {
    Korvanel::Clause clause;
    for (size_t i = clauses.size(); i-- > 0;) {
        const int32_t* const first = clauses.begin(i);
        const int32_t* const last = clauses.end(i);
        clause.resize(1 + (last - first));
        int64_t* out = clause.data();
        *out++ = head;
        for (const int32_t* d = first; d != last; ++d) *out++ = literal(*d);
        container.add_clause(clause);
    }
}

void feedDistributed(const BooleanExpression& literal, EncodedClauses& clauses, DimacsVariablePool& pool,
                     Korvanel::ClauseContainer& container) {
    if (clauses.size() == 0) return;
    pool.reserve(clauses.unnumberedNames(), clauses.auxiliaryNumberRange());
    // The literal comes first in every clause, so it is numbered first.
    const int64_t head = literalToDimacs(literal, pool);
    DistributedNumbering numbering(clauses, pool);
    std::optional<std::vector<int32_t>> dimacs = numbering.numberAll();
    if (!dimacs) {
        addClauses(clauses, head, container, [&numbering](int32_t d) { return numbering(d); });
        return;
    }
    // Numbered: all but the clauses is freed before they go into the container.
    const FlatClauses encoded = clauses.releaseClauses();
    clauses = EncodedClauses();
    const int32_t* const literalOf = dimacs->data();
    addClauses(encoded, head, container,
               [literalOf](int32_t d) { return int64_t{d < 0 ? -literalOf[magnitude(d)] : literalOf[d]}; });
}

}  // namespace

void CnfGroups::add(BooleanExpression group) { groups_.emplace_back(std::move(group)); }

void CnfGroups::addDistributed(const BooleanExpression& literal, EncodedClauses clauses) {
    groups_.emplace_back(Distributed{literal, std::move(clauses)});
}

void CnfGroups::feed(DimacsVariablePool& pool, Korvanel::ClauseContainer& container) {
    auto add = [&container](const Korvanel::Clause& clause) { container.add_clause(clause); };
    for (auto& group : groups_) {
        if (const auto* expression = std::get_if<BooleanExpression>(&group)) {
            forEachClause(*expression, pool, add);
        } else {
            Distributed& distributed = std::get<Distributed>(group);
            feedDistributed(distributed.literal, distributed.clauses, pool, container);
        }
        group = BooleanExpression{false};
    }
    groups_.clear();
}

}  // namespace expressions_detail
