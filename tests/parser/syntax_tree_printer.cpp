/*
 * Renders parser syntax trees as compact text by switching on the active index of each variant.
 * The Boolean overload prints variables, negations, comparisons and n-ary chains. The integer
 * overload prints literals, minus, sums and products, and Boolean terms embedded in integer
 * expressions. printList serves chains of either kind by calling back into printTree for each
 * operand.
 */
#include "syntax_tree_printer.hpp"

#include <vector>

namespace {

namespace bast = parser::ast::boolean;
namespace iast = parser::ast::integer;
using parser::ast::Forward;

const char* booleanName(std::int32_t op) {
    static const char* const names[] = {"AND", "OR", "NOT", "IF", "IFF", "XOR", "LT", "LE", "EQ", "GE", "GT"};
    // Codes index the table in order, so 0 prints AND and 10 prints GT; any code outside 0 to 10,
    // negative ones included, prints ?.
    return op >= 0 && op <= 10 ? names[op] : "?";
}

template <typename Operands>
std::string printList(const char* name, const Operands& operands) {
    // An empty operand list prints as the bare name followed by [].
    std::string text = std::string(name) + "[";
    for (std::size_t i = 0; i < operands.size(); ++i) {
        if (i != 0) text += ", ";
        text += printTree(operands[i]);
    }
    return text + "]";
}

}  // namespace

std::string printTree(const bast::Expression& tree) {
    switch (tree.which()) {
        case bast::index::VARIABLE: return std::string(boost::get<Forward<bast::Variable>>(tree).get().name);
        case bast::index::UNARY: {
            const auto& unary = boost::get<Forward<bast::UnaryOperation>>(tree).get();
            return std::string(booleanName(unary.op)) + " " + printTree(unary.operand);
        }
        case bast::index::COMPARISON: {
            const auto& comparison = boost::get<Forward<bast::PseudoBooleanOperation>>(tree).get();
            return std::string(booleanName(comparison.op)) + "[" + printTree(comparison.lhs) + ", " +
                   printTree(comparison.rhs) + "]";
        }
        case bast::index::NARY: {
            const auto& chain = boost::get<Forward<bast::NAryOperation>>(tree).get();
            return printList(booleanName(chain.op), chain.operands);
        }
        default: return "NIL";
    }
}

std::string printTree(const iast::Expression& tree) {
    switch (tree.which()) {
        case iast::index::LITERAL: return std::to_string(boost::get<unsigned int>(tree));
        case iast::index::UNARY:
            return "MINUS " + printTree(boost::get<Forward<iast::UnaryOperation>>(tree).get().operand);
        case iast::index::NARY: {
            const auto& chain = boost::get<Forward<iast::NAryOperation>>(tree).get();
            // Only ADD and MULTIPLY get names; any other code prints ?.
            return printList(chain.op == iast::code::ADD ? "ADD" : chain.op == iast::code::MULTIPLY ? "MUL" : "?",
                             chain.operands);
        }
        // Braces mark a Boolean term used as an integer, as in ADD[{x}, {y}].
        case iast::index::BOOLEAN: return "{" + printTree(boost::get<Forward<bast::Expression>>(tree).get()) + "}";
        default: return "NIL";
    }
}
