/*
 * Tests whether Boolean and integer expressions have the CNF+ shape, with one worklist routine
 * behind all four public tests. Each test starts passesAll with a different first check. Cnf,
 * Clause and Literal checks on Boolean nodes, and Integer checks on integer nodes, add checks for
 * their operands, and the first check that fails ends the run with false.
 */
#include "expressions/cnf_plus_shape.hpp"

#include <stdexcept>
#include <vector>

#include "expressions/expression_kinds.hpp"

using namespace expressions_detail;

namespace {

// ClauseOrLiteral is resolved by the node itself: an OR is checked as a clause, and anything else
// as a literal.
enum class Test { Literal, Clause, ClauseOrLiteral, Cnf, Integer };

struct Check {
    Test test;
    // Only one of boolean and integer is set, matching test: integer for Integer, boolean
    // otherwise.
    const BooleanExpression* boolean;
    const IntegerExpression* integer;
};

// Every pending check must pass; each one passes or fails on the top of its
// argument and adds the checks of the operands.
bool passesAll(Check first) {
    std::vector<Check> checks{first};
    while (!checks.empty()) {
        Check check = checks.back();
        checks.pop_back();
        if (check.test == Test::Integer) {
            const IntegerExpression& i = *check.integer;
            switch (i.index()) {
                case 0: break;
                // A Boolean used as an integer must itself be a whole CNF+ expression.
                case 1: checks.push_back({Test::Cnf, &std::get<1>(i), nullptr}); break;
                case 2: checks.push_back({Test::Integer, nullptr, &std::get<2>(i)->operand}); break;
                case 3:
                    checks.push_back({Test::Integer, nullptr, &std::get<3>(i)->rhs});
                    checks.push_back({Test::Integer, nullptr, &std::get<3>(i)->lhs});
                    break;
                default: throw std::runtime_error("unreachable (is_int_expression_for_cnf_plus)");
            }
            continue;
        }
        const BooleanExpression& e = *check.boolean;
        Test test = check.test;
        if (test == Test::ClauseOrLiteral) test = isOr(e) ? Test::Clause : Test::Literal;
        if (test == Test::Cnf && isAnd(e)) {
            checks.push_back({Test::Cnf, &std::get<2>(e)->rhs, nullptr});
            checks.push_back({Test::Cnf, &std::get<2>(e)->lhs, nullptr});
            continue;
        }
        // A non-AND checked as CNF is a single clause or a single literal; for example, (a|b)&c
        // splits into Cnf(a|b), which becomes a Clause, and Cnf(c), which becomes a Literal.
        if (test == Test::Cnf) test = isOr(e) ? Test::Clause : Test::Literal;
        if (test == Test::Clause) {
            if (!isOr(e)) return false;
            checks.push_back({Test::ClauseOrLiteral, &std::get<2>(e)->rhs, nullptr});
            checks.push_back({Test::ClauseOrLiteral, &std::get<2>(e)->lhs, nullptr});
            continue;
        }
        // Literal.
        if (isPlainLiteral(e)) continue;
        // Apart from plain literals, only a comparison node counts as a literal, and only when
        // both of its integer operands pass.
        if (e.index() != 3) return false;
        checks.push_back({Test::Integer, nullptr, &std::get<3>(e)->rhs});
        checks.push_back({Test::Integer, nullptr, &std::get<3>(e)->lhs});
    }
    return true;
}

}  // namespace

bool is_literal_for_cnf_plus(const BooleanExpression& expression) {
    return passesAll({Test::Literal, &expression, nullptr});
}

bool is_clause_for_cnf_plus(const BooleanExpression& expression) {
    return passesAll({Test::Clause, &expression, nullptr});
}

bool is_cnf_plus(const BooleanExpression& expression) {
    return passesAll({Test::Cnf, &expression, nullptr});
}

bool is_int_expression_for_cnf_plus(const IntegerExpression& expression) {
    return passesAll({Test::Integer, nullptr, &expression});
}
