#include "expressions/cnf_groups.hpp"

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

#include "expressions/clause_extraction.hpp"
#include "expressions/nodes.hpp"

namespace expressions_detail {

namespace {

// Numbers the literals of one distributed group through the pool, each
// number's variable once, at its first occurrence: the order in which the
// clauses of the group's expression would number them.
class DistributedNumbering {
public:
    DistributedNumbering(const EncodedClauses& clauses, DimacsVariablePool& pool)
        : clauses_(clauses), pool_(pool), literals_(clauses.numbers(), 0) {}

    // The DIMACS literal of an encoder literal.
    int64_t operator()(int32_t d) {
        const size_t number = d < 0 ? -static_cast<int64_t>(d) : d;
        int64_t& literal = literals_[number];
        // 0 until numbered (an id 0 of a seeded pool is just looked up again).
        if (literal == 0) literal = variableLiteral(number);
        return checked(d > 0 ? literal : -literal);
    }

private:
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

    static int64_t checked(int64_t literal) {
        // Only a seeded pool can hold this id; it has no negation in 32 bits.
        if (literal > std::numeric_limits<int32_t>::max()) {
            throw std::runtime_error("Invalid DIMACS id -2147483648 (it cannot be negated)");
        }
        return literal;
    }

    const EncodedClauses& clauses_;
    DimacsVariablePool& pool_;
    std::vector<int64_t> literals_;
};

void feedDistributed(const BooleanExpression& literal, const EncodedClauses& clauses, DimacsVariablePool& pool,
                     Korvanel::ClauseContainer& container) {
    pool.reserve(clauses.unnumberedNames(), clauses.auxiliaryNumberRange());
    DistributedNumbering number(clauses, pool);
    // The literal comes first in every clause, so it is numbered first.
    const int64_t first = clauses.size() > 0 ? literalToDimacs(literal, pool) : 0;
    Korvanel::Clause clause;
    for (size_t i = clauses.size(); i-- > 0;) {
        clause.resize(1 + (clauses.end(i) - clauses.begin(i)));
        clause[0] = first;
        int64_t* out = clause.data() + 1;
        for (const int32_t* d = clauses.begin(i); d != clauses.end(i); ++d) *out++ = number(*d);
        container.add_clause(clause);
    }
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
            const Distributed& distributed = std::get<Distributed>(group);
            feedDistributed(distributed.literal, distributed.clauses, pool, container);
        }
        group = BooleanExpression{false};
    }
    groups_.clear();
}

}  // namespace expressions_detail
