/*
 * Generates random Boolean expressions over variables x0, x1, ... and checks them by brute force.
 * allAssignments enumerates every assignment. sameTruthTable compares two expressions with
 * evaluate. cnfAgreesWithEvaluate extracts clauses and asks CaDiCaL, with one assignment at a time
 * as unit assumptions, whether the clauses agree with evaluating the original. All draws come from
 * one engine seeded in the constructor, so a seed reproduces a sequence of expressions.
 * summand_nesting_ links sum() and boolean(), so a Boolean summand never contains another.
 */
#include "expression_kit.hpp"

#include <memory>
#include <sstream>

#include <cadical.hpp>

#include "expressions/clause_extraction.hpp"
#include "expressions/evaluation.hpp"
#include "expressions/nodes.hpp"
#include "expressions/printing.hpp"

namespace expression_kit {

RandomExpressions::RandomExpressions(uint32_t seed, GeneratorOptions options)
    : options_(options), random_(seed), names_(variableNames(options.variables)) {}

BooleanExpression RandomExpressions::boolean() { return boolean(options_.max_depth); }

BooleanExpression RandomExpressions::variable() {
    // Needs at least one variable name for the range to be valid.
    std::uniform_int_distribution<size_t> pick(0, names_.size() - 1);
    return Bool::create(names_[pick(random_)]);
}

int32_t RandomExpressions::smallConstant() {
    // Inclusive range: -3..3, or 0..3 when negative constants are off.
    std::uniform_int_distribution<int32_t> value(options_.negative_constants ? -3 : 0, 3);
    return value(random_);
}

IntegerExpression RandomExpressions::sum() {
    std::uniform_int_distribution<int> terms(1, 3);
    // With shapes 0..7, the values 5 and 7 fall to the default variable and 6 makes a Boolean
    // summand. With shapes 0..5, only 5 is the default.
    std::uniform_int_distribution<int> shape(0, options_.boolean_summands && summand_nesting_ == 0 ? 7 : 5);
    IntegerExpression result;
    const int n = terms(random_);
    for (int i = 0; i < n; ++i) {
        IntegerExpression term;
        switch (shape(random_)) {
            case 0: term = Multiply(smallConstant(), variable()); break;
            case 1: term = Minus(variable()); break;
            // With constants off, this shape also becomes a plain variable.
            case 2: term = options_.constants ? IntegerExpression{smallConstant()} : IntegerExpression{variable()}; break;
            case 3: term = Multiply(variable(), smallConstant()); break;
            case 4: term = Not(variable()); break;
            case 6: {
                // While the Boolean term is built, nested sums draw only shapes 0..5, so they
                // cannot nest another Boolean term.
                ++summand_nesting_;
                term = Multiply(smallConstant(), IntegerExpression{boolean(1)});
                --summand_nesting_;
                break;
            }
            default: term = variable(); break;
        }
        // Terms are left-nested: three terms give (t0 + t1) + t2.
        result = i == 0 ? term : Add(result, term);
    }
    return result;
}

BooleanExpression RandomExpressions::boolean(int depth) {
    std::uniform_int_distribution<int> leaf(0, 9);
    // A leaf when the depth is used up, or otherwise with probability 2 in 10.
    if (depth <= 0 || leaf(random_) < 2) {
        // With both options on, kind 0 gives a constant (10%), 1..3 give a comparison (30%), and
        // 4..9 give a variable. When constants are off, kind 0 also gives a comparison.
        const int kind = leaf(random_);
        if (options_.constants && kind == 0) return BooleanExpression{leaf(random_) % 2 == 0};
        if (options_.comparisons && kind <= 3) {
            std::uniform_int_distribution<int> op(0, 4);
            // Draws one of the first five Type values by number.
            return PseudoBooleanOperation::create(static_cast<PseudoBooleanOperation::Type>(op(random_)),
                                                  sum(), sum());
        }
        return variable();
    }
    std::vector<BinaryOperation::Type> types{BinaryOperation::Type::AND, BinaryOperation::Type::OR};
    if (options_.xor_) types.push_back(BinaryOperation::Type::XOR);
    if (options_.implications) {
        types.push_back(BinaryOperation::Type::IF);
        types.push_back(BinaryOperation::Type::IFF);
    }
    // The range includes types.size() as one extra slot meaning Not. With all five types, that is
    // 1 in 6.
    std::uniform_int_distribution<size_t> pick(0, types.size());
    const size_t choice = pick(random_);
    if (choice == types.size()) return Not(boolean(depth - 1));
    // lhs is drawn in its own statement because argument evaluation order is unspecified, and a
    // fixed draw order keeps a seed reproducible.
    BooleanExpression lhs = boolean(depth - 1);
    return BinaryOperation::create(types[choice], lhs, boolean(depth - 1));
}

std::vector<std::string> variableNames(int count) {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) names.push_back("x" + std::to_string(i));
    return names;
}

std::vector<Assignment> allAssignments(const std::vector<std::string>& names) {
    std::vector<Assignment> result;
    // Bit i of the counter gives names[i]. Two names yield 00, 10, 01, 11 for x0 and x1, which is
    // 2^n assignments.
    for (uint64_t bits = 0; bits < (uint64_t{1} << names.size()); ++bits) {
        Assignment a;
        for (size_t i = 0; i < names.size(); ++i) a[names[i]] = (bits >> i) & 1;
        result.push_back(std::move(a));
    }
    return result;
}

bool sameTruthTable(const BooleanExpression& a, const BooleanExpression& b,
                    const std::vector<std::string>& names) {
    for (const Assignment& assignment : allAssignments(names)) {
        // Stops at the first assignment where the two disagree.
        if (evaluate(a, assignment) != evaluate(b, assignment)) return false;
    }
    return true;
}

bool satisfiable(const std::vector<Korvanel::Clause>& clauses, const std::vector<int64_t>& assumptions) {
    CaDiCaL::Solver solver;
    solver.set("quiet", 1);
    for (const Korvanel::Clause& clause : clauses) {
        // Each clause is terminated by 0, and literals are narrowed to int.
        for (int64_t literal : clause) solver.add(static_cast<int>(literal));
        solver.add(0);
    }
    // The assumptions hold only for the next solve call.
    for (int64_t literal : assumptions) solver.assume(static_cast<int>(literal));
    // 10 is CaDiCaL's satisfiable result.
    return solver.solve() == 10;
}

std::string cnfAgreesWithEvaluate(const BooleanExpression& original, const BooleanExpression& cnf,
                                  const std::vector<std::string>& names) {
    auto pool = std::make_shared<DimacsVariablePool>();
    // Registers the names first, so each has its id before clause extraction adds any others.
    for (const std::string& name : names) pool->get_variable(name);
    std::vector<Korvanel::Clause> clauses;
    // Clauses are extracted once and reused for every assignment.
    for (const Korvanel::Clause& clause : ClausesIterator(cnf, pool)) clauses.push_back(clause);
    for (const Assignment& assignment : allAssignments(names)) {
        std::vector<int64_t> units;
        for (const auto& [name, value] : assignment) {
            const int64_t id = pool->get_variable(name);
            units.push_back(value ? id : -id);
        }
        const bool expected = evaluate(original, assignment);
        // Variables outside `names` stay free, so the check is whether some extension of the
        // assignment satisfies the clauses.
        if (satisfiable(clauses, units) != expected) {
            std::ostringstream out;
            out << toString(original) << " under";
            for (const auto& [name, value] : assignment) out << ' ' << name << '=' << value;
            out << ": evaluate gives " << expected << ", CNF disagrees";
            return out.str();
        }
    }
    return {};
}

}  // namespace expression_kit
