/*
 * Turns a comparison into a LinearForm. The comparison is first restated as l <= r, and then l - r
 * is walked with an explicit stack of (coefficient, subexpression) pairs. Foldable constants move
 * into the bound, and Boolean leaves become weighted literals. Unary minus, addition and
 * multiplication by a foldable constant only push their operands with adjusted coefficients.
 */
#include "expressions/linearization.hpp"

#include <stdexcept>

#include "expressions/checked_arithmetic.hpp"
#include "expressions/constant_folding.hpp"
#include "expressions/nodes.hpp"
#include "expressions/printing.hpp"

using namespace expressions_detail;

namespace {

// A unary node is unwrapped to its operand instead of getting a second Not; anything else is
// wrapped in Not.
BooleanExpression negation(const BooleanExpression& x) {
    if (x.index() == 1) return std::get<1>(x)->operand;
    return Not(x);
}

}  // namespace

LinearForm linearizePseudoBooleanOperation(
    const std::shared_ptr<const PseudoBooleanOperation>& comparison) {
    using PT = PseudoBooleanOperation::Type;
    const PseudoBooleanOperation& c = *comparison;
    // Normalised to l <= r.
    IntegerExpression l;
    IntegerExpression r;
    switch (c.type) {
        // Strict comparisons take one from the right side: a < b becomes a <= b - 1, and a > b
        // becomes b <= a - 1.
        case PT::LESS_THAN: l = c.lhs; r = Add(c.rhs, -1); break;
        case PT::LESS_OR_EQUAL: l = c.lhs; r = c.rhs; break;
        case PT::GREATER_OR_EQUAL: l = c.rhs; r = c.lhs; break;
        case PT::GREATER_THAN: l = c.rhs; r = Add(c.lhs, -1); break;
        case PT::EQUAL: throw std::runtime_error("Not implemented (equal case)");
        default: throw std::runtime_error("unreachable");
    }

    LinearForm form;
    ConstantFolder folder;
    // The nodes stay alive in the comparison (and l, r).
    std::vector<std::pair<int64_t, const IntegerExpression*>> stack{{1, &l}, {-1, &r}};
    while (!stack.empty()) {
        const auto [k, item] = stack.back();
        stack.pop_back();
        const IntegerExpression& x = *item;
        if (std::optional<int64_t> v = folder.fold(x)) {
            form.bound = checkedSubtract(form.bound, checkedMultiply(k, *v));
        } else if (const auto* b = std::get_if<BooleanExpression>(&x)) {
            // A negative coefficient uses k*x = k - k*(NOT x). For example, x >= y gives l = y and
            // r = x; r is popped first with k = -1, giving the term (1, NOT x) and bound 1, then
            // (1, y), so the result is NOT x + y <= 1.
            if (k >= 0) {
                form.terms.emplace_back(k, *b);
            } else {
                form.terms.emplace_back(checkedNegate(k), negation(*b));
                form.bound = checkedSubtract(form.bound, k);
            }
        } else if (x.index() == 2) {
            const auto& unary = *std::get<2>(x);
            if (unary.type != UnaryIntegerOperation::Type::MINUS) {
                throw std::runtime_error("unreachable (unaryIntOp)");
            }
            stack.emplace_back(checkedNegate(k), &unary.operand);
        } else {
            const auto& binary = *std::get<3>(x);
            if (binary.type == BinaryIntegerOperation::Type::ADD) {
                stack.emplace_back(k, &binary.lhs);
                stack.emplace_back(k, &binary.rhs);
            } else if (binary.type == BinaryIntegerOperation::Type::MULTIPLY) {
                // Only multiplication by a side that folds to a constant is linear; the left side
                // is tried first, and the constant is multiplied into the coefficient of the other
                // side.
                if (std::optional<int64_t> a = folder.fold(binary.lhs)) {
                    stack.emplace_back(checkedMultiply(k, *a), &binary.rhs);
                } else if (std::optional<int64_t> bv = folder.fold(binary.rhs)) {
                    stack.emplace_back(checkedMultiply(k, *bv), &binary.lhs);
                } else {
                    throw std::runtime_error("Non linear operation (" + toString(x) + ")");
                }
            } else {
                throw std::runtime_error("unreachable");
            }
        }
    }
    return form;
}
