#include "expressions/evaluation.hpp"

#include <stdexcept>
#include <vector>

#include "expressions/nodes.hpp"
#include "expressions/wrapping_arithmetic.hpp"

using namespace expressions_detail;

namespace {

// One pending item: a Boolean or an integer expression, visited once before
// and (for operations) once after its operands.
struct Entry {
    const BooleanExpression* boolean;
    const IntegerExpression* integer;
    bool expanded;
};

[[noreturn]] void unreachable() { throw std::runtime_error("unreachable!"); }

int32_t pop(std::vector<int32_t>& values) {
    int32_t value = values.back();
    values.pop_back();
    return value;
}

bool compare(PseudoBooleanOperation::Type type, int32_t lhs, int32_t rhs) {
    using T = PseudoBooleanOperation::Type;
    switch (type) {
        case T::LESS_THAN: return lhs < rhs;
        case T::LESS_OR_EQUAL: return lhs <= rhs;
        case T::EQUAL: return lhs == rhs;
        case T::GREATER_OR_EQUAL: return lhs >= rhs;
        case T::GREATER_THAN: return lhs > rhs;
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
                  std::vector<int32_t>& values, const std::map<std::string, bool>& assignment) {
    switch (e.index()) {
        case 0: values.push_back(assignment.at(std::get<0>(e)->name) ? 1 : 0); return;
        case 1: {
            const auto& node = *std::get<1>(e);
            if (node.type != UnaryOperation::Type::NOT) unreachable();
            if (expanded) {
                values.push_back(pop(values) ? 0 : 1);
            } else {
                work.push_back({&e, nullptr, true});
                work.push_back({&node.operand, nullptr, false});
            }
            return;
        }
        case 2: {
            const auto& node = *std::get<2>(e);
            if (expanded) {
                bool rhs = pop(values) != 0;
                bool lhs = pop(values) != 0;
                values.push_back(combine(node.type, lhs, rhs) ? 1 : 0);
            } else {
                work.push_back({&e, nullptr, true});
                work.push_back({&node.rhs, nullptr, false});
                work.push_back({&node.lhs, nullptr, false});
            }
            return;
        }
        case 3: {
            const auto& node = *std::get<3>(e);
            if (expanded) {
                int32_t rhs = pop(values);
                int32_t lhs = pop(values);
                values.push_back(compare(node.type, lhs, rhs) ? 1 : 0);
            } else {
                work.push_back({&e, nullptr, true});
                work.push_back({nullptr, &node.rhs, false});
                work.push_back({nullptr, &node.lhs, false});
            }
            return;
        }
        default: values.push_back(std::get<4>(e) ? 1 : 0); return;
    }
}

void visitInteger(const IntegerExpression& e, bool expanded, std::vector<Entry>& work,
                  std::vector<int32_t>& values) {
    switch (e.index()) {
        case 0: values.push_back(std::get<0>(e)); return;
        case 1: work.push_back({&std::get<1>(e), nullptr, false}); return;
        case 2: {
            const auto& node = *std::get<2>(e);
            if (node.type != UnaryIntegerOperation::Type::MINUS) unreachable();
            if (expanded) {
                values.push_back(wrapNegate(pop(values)));
            } else {
                work.push_back({nullptr, &e, true});
                work.push_back({nullptr, &node.operand, false});
            }
            return;
        }
        default: {
            const auto& node = *std::get<3>(e);
            if (expanded) {
                int32_t rhs = pop(values);
                int32_t lhs = pop(values);
                switch (node.type) {
                    case BinaryIntegerOperation::Type::MULTIPLY:
                        values.push_back(wrapMultiply(lhs, rhs));
                        return;
                    case BinaryIntegerOperation::Type::ADD: values.push_back(wrapAdd(lhs, rhs)); return;
                }
                unreachable();
            }
            work.push_back({nullptr, &e, true});
            work.push_back({nullptr, &node.rhs, false});
            work.push_back({nullptr, &node.lhs, false});
            return;
        }
    }
}

int32_t run(std::vector<Entry> work, const std::map<std::string, bool>& assignment) {
    std::vector<int32_t> values;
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
    return run({{&expression, nullptr, false}}, assignment) != 0;
}

int32_t evaluateInteger(const IntegerExpression& expression,
                        const std::map<std::string, bool>& assignment) {
    return run({{nullptr, &expression, false}}, assignment);
}
