/*
 * Turns a linear integer objective and a Boolean constraint into soft and hard weighted clauses.
 * splitTerms flattens the objective into coefficient and Boolean term pairs.
 * add_to_weighted_container makes each coefficient non-negative by negating its term, adds each
 * term as a soft clause or a reified auxiliary, and then adds the constraint and the definitions
 * with the top weight.
 */
#include "expressions/weighted_clauses.hpp"

#include <functional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "expressions/checked_arithmetic.hpp"
#include "expressions/clause_extraction.hpp"
#include "expressions/cnf_plus.hpp"
#include "expressions/constant_folding.hpp"
#include "expressions/nodes.hpp"
#include "expressions/printing.hpp"

using namespace expressions_detail;

namespace {

using Terms = std::vector<std::pair<int64_t, BooleanExpression>>;

// The objective as (coefficient, term) pairs, left to right; constants are
// terms of the constant true.
Terms splitTerms(const IntegerExpression& obj) {
    Terms terms;
    ConstantFolder folder;
    // Each entry carries the multiplier its subexpression inherits: for 2 * (x + -y) the entry (x
    // + -y, 2) yields (2, x), and -y becomes (y, -2) and then the term (-2, y).
    std::vector<std::pair<IntegerExpression, int64_t>> stack{{obj, 1}};
    while (!stack.empty()) {
        auto [e, c] = std::move(stack.back());
        stack.pop_back();
        if (std::optional<int64_t> v = folder.fold(e)) {
            terms.emplace_back(checkedMultiply(c, *v), true);
            continue;
        }
        switch (e.index()) {
            case 1: terms.emplace_back(c, std::get<1>(e)); break;
            case 2: stack.emplace_back(std::get<2>(e)->operand, checkedNegate(c)); break;
            case 3: {
                const auto& node = *std::get<3>(e);
                if (node.type == BinaryIntegerOperation::Type::ADD) {
                    // Rhs is pushed first so lhs is popped first and the terms stay in text order.
                    stack.emplace_back(node.rhs, c);
                    stack.emplace_back(node.lhs, c);
                } else if (node.type == BinaryIntegerOperation::Type::MULTIPLY) {
                    // A product is linear only when one side folds to a constant, which then
                    // scales the other side.
                    if (std::optional<int64_t> a = folder.fold(node.lhs)) {
                        stack.emplace_back(node.rhs, checkedMultiply(*a, c));
                    } else if (std::optional<int64_t> b = folder.fold(node.rhs)) {
                        stack.emplace_back(node.lhs, checkedMultiply(*b, c));
                    } else {
                        throw std::runtime_error("Found non linear operation: " + toString(obj));
                    }
                } else {
                    throw std::runtime_error("unreachable (get_terms)");
                }
                break;
            }
            default: break;  // constants were folded above
        }
    }
    return terms;
}

}  // namespace

int64_t add_to_weighted_container(const IntegerExpression& obj, const BooleanExpression& subject_to,
                                  const CnfTransformer& cnf_transformer,
                                  Korvanel::WClauseContainer& container,
                                  std::shared_ptr<DimacsVariablePool> var_pool) {
    if (!cnf_transformer) throw std::bad_function_call();
    DimacsVariablePool& pool = requirePool(var_pool);
    BooleanExpression hard = cnf_transformer(subject_to);
    const Terms terms = splitTerms(obj);

    std::vector<BooleanExpression> definitions;
    int64_t result = 0;
    for (auto [c, e] : terms) {
        // For a Boolean term, c·e equals c + |c|·(not e): with c = -3 and e true the objective is
        // -3, the soft clause fails and result gives -3; with e false it is 0 = -3 + 3.
        if (c < 0) {
            result = checkedAdd(result, c);
            c = checkedNegate(c);
            e = Not(e);
        }
        const Korvanel::Weight weight{static_cast<uint64_t>(c)};
        const BooleanExpression t = cnf_transformer(e);
        // A term the transformer cannot bring to one clause gets an auxiliary literal as its soft
        // unit clause, and If(aux, e) ties that literal to the term through the hard clauses.
        if (!isClauseShaped(t)) {
            BooleanExpression aux = pool.new_aux();
            definitions.push_back(If(aux, e));
            container.add_clause(Korvanel::Clause{literalToDimacs(aux, pool)}, weight);
            continue;
        }
        Korvanel::Clause clause;
        if (groupToClause(t, pool, clause)) {
            container.add_clause(clause, weight);
        } else {
            // When groupToClause yields no clause, no soft clause is added and the coefficient
            // goes into the constant instead.
            result = checkedAdd(result, c);
        }
    }

    while (!definitions.empty()) {
        BooleanExpression definition = std::move(definitions.back());
        definitions.pop_back();
        hard = And(hard, cnf_transformer(definition));
    }
    const Korvanel::Weight top{Korvanel::SPECIAL_WEIGHTS::TOP_WEIGHT};
    forEachClause(hard, pool, [&container, top](const Korvanel::Clause& clause) { container.add_clause(clause, top); });
    return result;
}
