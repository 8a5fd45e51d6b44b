/*
 * Turns a Boolean or integer expression tree into fully parenthesised text without recursion.
 * print keeps a stack of Fragments whose top is the next piece of output. Fixed text is appended,
 * and an expression is expanded by expandBoolean or expandInteger, which append a leaf at once or
 * let pushUnary and pushBinary push the node's pieces in reverse. Nesting depth therefore costs
 * vector entries, not call-stack frames. A node whose operator has no text still has its operands
 * printed before its failure marker comes up and throws.
 */
#include "expressions/printing.hpp"

#include <stdexcept>
#include <vector>

#include "expressions/nodes.hpp"

namespace {

// A pending fragment of output: a fixed text, an expression to print, or the
// failure of a node whose operator is unknown (raised after its operands).
struct Fragment {
    // Exactly one field is meant to be set; print tests text first, then boolean, and otherwise
    // uses integer.
    const char* text;
    const BooleanExpression* boolean;
    const IntegerExpression* integer;
};

// Infix text that closes the left operand and opens the right one; any value outside the
// enumerators yields nullptr, which pushBinary treats as an unknown operator.
const char* separator(BinaryOperation::Type type) {
    using T = BinaryOperation::Type;
    switch (type) {
        case T::AND: return ") & (";
        case T::OR: return ") | (";
        case T::XOR: return ") ^ (";
        case T::IF: return ") -> (";
        case T::IFF: return ") <-> (";
    }
    return nullptr;
}

const char* separator(PseudoBooleanOperation::Type type) {
    using T = PseudoBooleanOperation::Type;
    switch (type) {
        case T::LESS_THAN: return ") < (";
        case T::LESS_OR_EQUAL: return ") <= (";
        case T::EQUAL: return ") == (";
        case T::GREATER_OR_EQUAL: return ") >= (";
        case T::GREATER_THAN: return ") > (";
    }
    return nullptr;
}

const char* separator(BinaryIntegerOperation::Type type) {
    switch (type) {
        case BinaryIntegerOperation::Type::MULTIPLY: return ") * (";
        case BinaryIntegerOperation::Type::ADD: return ") + (";
    }
    return nullptr;
}

// Failure marker, recognised by print through its address rather than its text.
const char* const kFail = "";

template <typename Operand>
Fragment operandFragment(const Operand& operand);
template <>
Fragment operandFragment(const BooleanExpression& operand) {
    return {nullptr, &operand, nullptr};
}
template <>
Fragment operandFragment(const IntegerExpression& operand) {
    return {nullptr, nullptr, &operand};
}

// Schedules "(" lhs sep rhs ")" on the stack (top = next).
template <typename Node>
void pushBinary(const Node& node, std::vector<Fragment>& fragments) {
    // For x AND y the pushes leave ")", y, ") & (", x, "(" with "(" on top, so the output reads
    // "(x) & (y)". An unknown type leaves kFail below both operands, so they print first and the
    // throw comes after.
    const char* sep = separator(node.type);
    if (sep == nullptr) {
        fragments.push_back({kFail, nullptr, nullptr});
        fragments.push_back(operandFragment(node.rhs));
        fragments.push_back(operandFragment(node.lhs));
        return;
    }
    fragments.push_back({")", nullptr, nullptr});
    fragments.push_back(operandFragment(node.rhs));
    fragments.push_back({sep, nullptr, nullptr});
    fragments.push_back(operandFragment(node.lhs));
    fragments.push_back({"(", nullptr, nullptr});
}

template <typename Node>
void pushUnary(const Node& node, bool known, const char* open, std::vector<Fragment>& fragments) {
    // The caller decides known, since each unary node accepts a single type; open carries the
    // prefix with its bracket, such as "~(", which the ")" pushed first closes.
    if (!known) {
        fragments.push_back({kFail, nullptr, nullptr});
        fragments.push_back(operandFragment(node.operand));
        return;
    }
    fragments.push_back({")", nullptr, nullptr});
    fragments.push_back(operandFragment(node.operand));
    fragments.push_back({open, nullptr, nullptr});
}

// Leaves are appended to out at once; operation nodes only push fragments, so their text appears
// as print pops them.
void expandBoolean(const BooleanExpression& e, std::string& out, std::vector<Fragment>& fragments) {
    switch (e.index()) {
        case 0: out += std::get<0>(e)->name; return;
        case 1: {
            const auto& node = *std::get<1>(e);
            pushUnary(node, node.type == UnaryOperation::Type::NOT, "~(", fragments);
            return;
        }
        case 2: pushBinary(*std::get<2>(e), fragments); return;
        case 3: pushBinary(*std::get<3>(e), fragments); return;
        default: out += std::get<4>(e) ? "1" : "0"; return;
    }
}

void expandInteger(const IntegerExpression& e, std::string& out, std::vector<Fragment>& fragments) {
    switch (e.index()) {
        case 0: out += std::to_string(std::get<0>(e)); return;
        case 1: expandBoolean(std::get<1>(e), out, fragments); return;
        case 2: {
            const auto& node = *std::get<2>(e);
            pushUnary(node, node.type == UnaryIntegerOperation::Type::MINUS, "-(", fragments);
            return;
        }
        default: pushBinary(*std::get<3>(e), fragments); return;
    }
}

std::string print(Fragment first) {
    std::string out;
    std::vector<Fragment> fragments{first};
    while (!fragments.empty()) {
        Fragment fragment = fragments.back();
        fragments.pop_back();
        // Raised when a marker pushed for an unknown operator is popped, after that node's
        // operands have already been written into out.
        if (fragment.text == kFail) throw std::runtime_error("unreachable!");
        if (fragment.text) {
            out += fragment.text;
        } else if (fragment.boolean) {
            expandBoolean(*fragment.boolean, out, fragments);
        } else {
            expandInteger(*fragment.integer, out, fragments);
        }
    }
    return out;
}

}  // namespace

std::string toString(const BooleanExpression& expression) {
    return print({nullptr, &expression, nullptr});
}

std::string toString(const IntegerExpression& expression) {
    return print({nullptr, nullptr, &expression});
}
