/*
 * Evaluates expressions without recursion: run keeps a work stack of Entry items and a stack of
 * Values. An operation is visited twice: first it pushes itself as expanded and then its operands;
 * on the second visit their values are on the stack, and it pops them and pushes its own. Leaves
 * push their value at once. Booleans travel as exact 0 or 1 values, so both kinds share the one
 * value stack, and a Boolean inside an integer expression simply counts as its 0 or 1.
 */
#include "expressions/evaluation.hpp"

#include <stdexcept>
#include <vector>

#include "expressions/checked_arithmetic.hpp"
#include "expressions/nodes.hpp"

using namespace expressions_detail;

namespace {

// One pending item: a Boolean or an integer expression, visited once before
// and (for operations) once after its operands.
struct Entry {
    // Exactly one of boolean and integer is set in every entry built here; run takes the Boolean
    // path whenever boolean is non-null.
    const BooleanExpression* boolean;
    const IntegerExpression* integer;
    // False on the first visit, which schedules the operands; true on the second, which combines
    // their values.
    bool expanded;
};

[[noreturn]] void unreachable() { throw std::runtime_error("unreachable!"); }

// An integer value: exact while `exact` holds, otherwise only its residue
// modulo 2^64 is known.
using Value = FoldedValue;

Value truth(bool b) { return {b ? 1 : 0, true}; }

Value pop(std::vector<Value>& values) {
    Value value = values.back();
    values.pop_back();
    return value;
}

// The exact value; one beyond 64 bits is an overflow error.
int64_t exact(Value value) {
    if (!value.exact) overflow();
    return value.value;
}

// Compares the exact values, so that a comparison means what its CNF means.
bool compare(PseudoBooleanOperation::Type type, Value lhs, Value rhs) {
    using T = PseudoBooleanOperation::Type;
    // Rejects a type value outside the five comparisons before the switch, which then covers every
    // remaining case.
    if (type < T::LESS_THAN || type > T::GREATER_THAN) unreachable();
    const int64_t left = exact(lhs);
    const int64_t right = exact(rhs);
    switch (type) {
        case T::LESS_THAN: return left < right;
        case T::LESS_OR_EQUAL: return left <= right;
        case T::EQUAL: return left == right;
        case T::GREATER_OR_EQUAL: return left >= right;
        case T::GREATER_THAN: return left > right;
    }
    unreachable();
}

bool combine(BinaryOperation::Type type, bool lhs, bool rhs) {
    using T = BinaryOperation::Type;
    switch (type) {
        case T::AND: return lhs && rhs;
        case T::OR: return lhs || rhs;
        case T::XOR: return lhs != rhs;
        case T::IF: return !lhs || rhs;
        case T::IFF: return lhs == rhs;
    }
    unreachable();
}

void visitBoolean(const BooleanExpression& e, bool expanded, std::vector<Entry>& work,
                  std::vector<Value>& values, const std::map<std::string, bool>& assignment) {
    switch (e.index()) {
        case 0: values.push_back(truth(assignment.at(std::get<0>(e)->name))); return;
        case 1: {
            const auto& node = *std::get<1>(e);
            if (node.type != UnaryOperation::Type::NOT) unreachable();
            if (expanded) {
                // The operand's value is 0 or 1, so 0 means false and NOT pushes 1 for it.
                values.push_back(truth(pop(values).value == 0));
            } else {
                // The expanded entry goes under the operand, so it is popped only after the
                // operand's value has been pushed.
                work.push_back({&e, nullptr, true});
                work.push_back({&node.operand, nullptr, false});
            }
            return;
        }
        case 2: {
            const auto& node = *std::get<2>(e);
            if (expanded) {
                bool rhs = pop(values).value != 0;
                bool lhs = pop(values).value != 0;
                values.push_back(truth(combine(node.type, lhs, rhs)));
            } else {
                work.push_back({&e, nullptr, true});
                // rhs is pushed before lhs, so lhs is evaluated first and lies below rhs on the
                // value stack; that is why the expanded step pops rhs before lhs.
                work.push_back({&node.rhs, nullptr, false});
                work.push_back({&node.lhs, nullptr, false});
            }
            return;
        }
        case 3: {
            const auto& node = *std::get<3>(e);
            if (expanded) {
                Value rhs = pop(values);
                Value lhs = pop(values);
                values.push_back(truth(compare(node.type, lhs, rhs)));
            } else {
                work.push_back({&e, nullptr, true});
                // Both sides are integer entries; their folded values reach compare, which
                // requires them to be exact.
                work.push_back({nullptr, &node.rhs, false});
                work.push_back({nullptr, &node.lhs, false});
            }
            return;
        }
        // Index 4, a bool constant.
        default: values.push_back(truth(std::get<4>(e))); return;
    }
}

void visitInteger(const IntegerExpression& e, bool expanded, std::vector<Entry>& work,
                  std::vector<Value>& values) {
    switch (e.index()) {
        case 0: values.push_back({std::get<0>(e), true}); return;
        // A Boolean summand: its entry goes to visitBoolean, whose truth value 1 or 0 becomes this
        // item's value with no expanded step.
        case 1: work.push_back({&std::get<1>(e), nullptr, false}); return;
        case 2: {
            const auto& node = *std::get<2>(e);
            if (node.type != UnaryIntegerOperation::Type::MINUS) unreachable();
            if (expanded) {
                values.push_back(foldedNegate(pop(values)));
            } else {
                work.push_back({nullptr, &e, true});
                work.push_back({nullptr, &node.operand, false});
            }
            return;
        }
        default: {
            const auto& node = *std::get<3>(e);
            if (expanded) {
                Value rhs = pop(values);
                Value lhs = pop(values);
                switch (node.type) {
                    case BinaryIntegerOperation::Type::MULTIPLY: values.push_back(foldedMultiply(lhs, rhs)); return;
                    case BinaryIntegerOperation::Type::ADD: values.push_back(foldedAdd(lhs, rhs)); return;
                }
                // Reached only for a type other than MULTIPLY and ADD.
                unreachable();
            }
            work.push_back({nullptr, &e, true});
            work.push_back({nullptr, &node.rhs, false});
            work.push_back({nullptr, &node.lhs, false});
            return;
        }
    }
}

// Example: x + 3 with x true. Add schedules itself, then 3 and x; x pushes 1, then 3 is pushed,
// and the expanded Add pops rhs 3 and lhs 1 and pushes their folded sum. Each completed visit
// leaves one value, so the root's value is the one returned.
Value run(std::vector<Entry> work, const std::map<std::string, bool>& assignment) {
    std::vector<Value> values;
    while (!work.empty()) {
        Entry entry = work.back();
        work.pop_back();
        if (entry.boolean) {
            visitBoolean(*entry.boolean, entry.expanded, work, values, assignment);
        } else {
            visitInteger(*entry.integer, entry.expanded, work, values);
        }
    }
    return values.back();
}

}  // namespace

bool evaluate(const BooleanExpression& expression, const std::map<std::string, bool>& assignment) {
    // A Boolean root always yields an exact 0 or 1, so overflow can arise only inside a
    // comparison.
    return run({{&expression, nullptr, false}}, assignment).value != 0;
}

int64_t evaluateInteger(const IntegerExpression& expression,
                        const std::map<std::string, bool>& assignment) {
    // The root's folded value must be exact, or this is an overflow error.
    return exact(run({{nullptr, &expression, false}}, assignment));
}
