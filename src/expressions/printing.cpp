#include "expressions/printing.hpp"

#include <stdexcept>
#include <vector>

#include "expressions/nodes.hpp"

namespace {

// A pending piece of output: a fixed text, an expression to print, or the
// failure of a node whose operator is unknown (raised after its operands).
struct Piece {
    const char* text;
    const BooleanExpression* boolean;
    const IntegerExpression* integer;
};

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

const char* const kFail = "";

template <typename Operand>
Piece operandPiece(const Operand& operand);
template <>
Piece operandPiece(const BooleanExpression& operand) {
    return {nullptr, &operand, nullptr};
}
template <>
Piece operandPiece(const IntegerExpression& operand) {
    return {nullptr, nullptr, &operand};
}

// Schedules "(" lhs sep rhs ")" on the stack (top = next).
template <typename Node>
void pushBinary(const Node& node, std::vector<Piece>& pieces) {
    const char* sep = separator(node.type);
    if (sep == nullptr) {
        pieces.push_back({kFail, nullptr, nullptr});
        pieces.push_back(operandPiece(node.rhs));
        pieces.push_back(operandPiece(node.lhs));
        return;
    }
    pieces.push_back({")", nullptr, nullptr});
    pieces.push_back(operandPiece(node.rhs));
    pieces.push_back({sep, nullptr, nullptr});
    pieces.push_back(operandPiece(node.lhs));
    pieces.push_back({"(", nullptr, nullptr});
}

template <typename Node>
void pushUnary(const Node& node, bool known, const char* open, std::vector<Piece>& pieces) {
    if (!known) {
        pieces.push_back({kFail, nullptr, nullptr});
        pieces.push_back(operandPiece(node.operand));
        return;
    }
    pieces.push_back({")", nullptr, nullptr});
    pieces.push_back(operandPiece(node.operand));
    pieces.push_back({open, nullptr, nullptr});
}

void expandBoolean(const BooleanExpression& e, std::string& out, std::vector<Piece>& pieces) {
    switch (e.index()) {
        case 0: out += std::get<0>(e)->name; return;
        case 1: {
            const auto& node = *std::get<1>(e);
            pushUnary(node, node.type == UnaryOperation::Type::NOT, "~(", pieces);
            return;
        }
        case 2: pushBinary(*std::get<2>(e), pieces); return;
        case 3: pushBinary(*std::get<3>(e), pieces); return;
        default: out += std::get<4>(e) ? "1" : "0"; return;
    }
}

void expandInteger(const IntegerExpression& e, std::string& out, std::vector<Piece>& pieces) {
    switch (e.index()) {
        case 0: out += std::to_string(std::get<0>(e)); return;
        case 1: expandBoolean(std::get<1>(e), out, pieces); return;
        case 2: {
            const auto& node = *std::get<2>(e);
            pushUnary(node, node.type == UnaryIntegerOperation::Type::MINUS, "-(", pieces);
            return;
        }
        default: pushBinary(*std::get<3>(e), pieces); return;
    }
}

std::string print(Piece first) {
    std::string out;
    std::vector<Piece> pieces{first};
    while (!pieces.empty()) {
        Piece piece = pieces.back();
        pieces.pop_back();
        if (piece.text == kFail) throw std::runtime_error("unreachable!");
        if (piece.text) {
            out += piece.text;
        } else if (piece.boolean) {
            expandBoolean(*piece.boolean, out, pieces);
        } else {
            expandInteger(*piece.integer, out, pieces);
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
