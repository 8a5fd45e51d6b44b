/*
 * Folds integer expressions built from constants into a value, using one post-order walk in two
 * arithmetics. foldWith walks unary and binary integer nodes with an explicit stack and takes its
 * number type and operations from a policy. Wrapping32 serves constantIntegerValue, which
 * remembers nothing. Checked64 serves ConstantFolder, which memoises each node's result by address
 * through the lookup and store callbacks. A leaf has a value only as an integer or Boolean
 * constant; any other Boolean leaf leaves every node above it without a value.
 */
#include "expressions/constant_folding.hpp"

#include <stdexcept>
#include <vector>

#include "expressions/checked_arithmetic.hpp"
#include "expressions/nodes.hpp"
#include "expressions/wrapping_arithmetic.hpp"

using namespace expressions_detail;

namespace {

// Call only for index 0 or 1, since std::get<1> throws on an operation node; callers check nodeOf
// first. A true constant gives 1 and false gives 0.
std::optional<int64_t> leafValue(const IntegerExpression& e) {
    if (e.index() == 0) return std::get<0>(e);
    const BooleanExpression& b = std::get<1>(e);
    if (b.index() == 4) return std::get<4>(b) ? 1 : 0;
    return std::nullopt;
}

// The node's address serves as its identity for memoisation; leaves yield nullptr.
const void* nodeOf(const IntegerExpression& e) {
    if (e.index() == 2) return std::get<2>(e).get();
    if (e.index() == 3) return std::get<3>(e).get();
    return nullptr;
}

// Whether an operation node has an operand that is a Boolean expression
// other than a constant: then it has no constant value.
bool hasVariableOperand(const IntegerExpression& e) {
    // Only the direct operands are checked, and a variable deeper down is found by the walk;
    // precondition: e is an operation node (index 2 or 3).
    auto variable = [](const IntegerExpression& operand) { return operand.index() == 1 && !leafValue(operand); };
    if (e.index() == 2) return variable(std::get<2>(e)->operand);
    return variable(std::get<3>(e)->lhs) || variable(std::get<3>(e)->rhs);
}

// Post-order folding; `lookup` finds an already folded node, `store` records one.
template <typename Arithmetic, typename Lookup, typename Store>
std::optional<typename Arithmetic::Number> foldWith(const IntegerExpression& root, Lookup lookup, Store store) {
    using Number = typename Arithmetic::Number;
    struct Entry {
        const IntegerExpression* item;
        bool expanded;
    };
    std::vector<Entry> work{{&root, false}};
    std::vector<std::optional<Number>> values;
    while (!work.empty()) {
        Entry entry = work.back();
        work.pop_back();
        const IntegerExpression& e = *entry.item;
        const void* node = nodeOf(e);
        if (node == nullptr) {
            const std::optional<int64_t> leaf = leafValue(e);
            values.push_back(leaf ? std::optional<Number>(Arithmetic::number(*leaf)) : std::nullopt);
            continue;
        }
        // The lookup applies only on the first visit, because an expanded entry is the node whose
        // value is being computed now.
        if (!entry.expanded) {
            if (const std::optional<Number>* known = lookup(node)) {
                values.push_back(*known);
                continue;
            }
        }
        std::optional<Number> result;
        if (e.index() == 2) {
            const auto& unary = *std::get<2>(e);
            // MINUS is the only unary type folded; any other type throws.
            if (unary.type != UnaryIntegerOperation::Type::MINUS) throw std::runtime_error("unreachable");
            if (!entry.expanded) {
                work.push_back({entry.item, true});
                work.push_back({&unary.operand, false});
                continue;
            }
            std::optional<Number> operand = values.back();
            values.pop_back();
            if (operand) result = Arithmetic::negate(*operand);
        } else {
            const auto& binary = *std::get<3>(e);
            if (!entry.expanded) {
                work.push_back({entry.item, true});
                work.push_back({&binary.rhs, false});
                work.push_back({&binary.lhs, false});
                continue;
            }
            std::optional<Number> rhs = values.back();
            values.pop_back();
            std::optional<Number> lhs = values.back();
            values.pop_back();
            // A valueless operand, or any type other than MULTIPLY and ADD, leaves the result
            // empty.
            if (lhs && rhs) {
                if (binary.type == BinaryIntegerOperation::Type::MULTIPLY) {
                    result = Arithmetic::multiply(*lhs, *rhs);
                } else if (binary.type == BinaryIntegerOperation::Type::ADD) {
                    result = Arithmetic::add(*lhs, *rhs);
                }
            }
        }
        // Valueless results are stored as well, so a node that cannot be folded is not walked
        // again.
        store(node, result);
        values.push_back(result);
    }
    return values.back();
}

struct Wrapping32 {
    using Number = int64_t;
    static Number number(int64_t value) { return value; }
    static int64_t add(int64_t a, int64_t b) {
        // Operands are truncated to 32 bits first; leaves are int32 constants or 0/1, so
        // truncating them loses nothing.
        return wrapAdd(static_cast<int32_t>(a), static_cast<int32_t>(b));
    }
    static int64_t multiply(int64_t a, int64_t b) {
        return wrapMultiply(static_cast<int32_t>(a), static_cast<int32_t>(b));
    }
    static int64_t negate(int64_t a) { return wrapNegate(static_cast<int32_t>(a)); }
};

// Exact while no step overflows; afterwards only the residue modulo 2^64.
struct Checked64 {
    using Number = FoldedValue;
    static Number number(int64_t value) { return {value, true}; }
    static Number add(Number a, Number b) { return foldedAdd(a, b); }
    static Number multiply(Number a, Number b) { return foldedMultiply(a, b); }
    static Number negate(Number a) { return foldedNegate(a); }
};

}  // namespace

std::optional<int32_t> constantIntegerValue(const IntegerExpression& expression) {
    std::optional<int64_t> value = foldWith<Wrapping32>(
        expression, [](const void*) -> const std::optional<int64_t>* { return nullptr; },
        [](const void*, const std::optional<int64_t>&) {});
    if (!value) return std::nullopt;
    // The value comes from a 32-bit operation or a leaf, so this cast keeps it unchanged.
    return static_cast<int32_t>(*value);
}

namespace expressions_detail {

std::optional<int64_t> ConstantFolder::fold(const IntegerExpression& expression) {
    // A leaf, a node with a variable (or another Boolean that is no
    // constant) as an operand, or a node folded before, needs no walk.
    std::optional<FoldedValue> value;
    const void* node = nodeOf(expression);
    // A leaf is returned directly and is never stored.
    if (node == nullptr) return leafValue(expression);
    // This shortcut stores nothing in folded_.
    if (hasVariableOperand(expression)) return std::nullopt;
    if (const std::optional<FoldedValue>* known = folded_.find(NodeKey{node})) {
        value = *known;
    } else {
        // Example: folding Add(Multiply(2, 3), 4) stores both nodes, so a later fold of that
        // Multiply node finds 6 in folded_ without a walk.
        value = foldWith<Checked64>(
            expression, [this](const void* node) { return folded_.find(NodeKey{node}); },
            [this](const void* node, const std::optional<FoldedValue>& folded) {
                folded_.assign(NodeKey{node}, folded);
            });
    }
    if (!value) return std::nullopt;
    // An inexact value means some step overflowed 64 bits, and overflow() is reached before such a
    // value could be returned.
    if (!value->exact) overflow();
    return value->value;
}

}  // namespace expressions_detail

