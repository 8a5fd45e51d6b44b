/*
 * Numbers the Bool leaves of an expression in a depth-first walk, lhs before rhs, that also enters
 * the integer terms of comparisons. The walk shares one map from node address to number, so each
 * distinct Bool object keeps the number of its first visit, and leaves of any other kind write
 * nothing.
 */
#include "node_sharing.hpp"

#include <map>

#include "expressions/nodes.hpp"

namespace {

// Declared ahead because the two walks call each other: comparisons hold integer terms, and
// integer terms can hold Boolean ones.
void collectSharing(const BooleanExpression& e, std::map<const Bool*, int>& ids, std::string& out);

void collectSharing(const IntegerExpression& e, std::map<const Bool*, int>& ids, std::string& out) {
    if (auto const* boolean = std::get_if<BooleanExpression>(&e)) return collectSharing(*boolean, ids, out);
    if (auto const* minus = std::get_if<std::shared_ptr<const UnaryIntegerOperation>>(&e))
        return collectSharing((*minus)->operand, ids, out);
    if (auto const* binary = std::get_if<std::shared_ptr<const BinaryIntegerOperation>>(&e)) {
        collectSharing((*binary)->lhs, ids, out);
        collectSharing((*binary)->rhs, ids, out);
    }
}

void collectSharing(const BooleanExpression& e, std::map<const Bool*, int>& ids, std::string& out) {
    if (auto const* variable = std::get_if<std::shared_ptr<const Bool>>(&e)) {
        // emplace leaves an existing entry untouched, so a node seen before keeps its first
        // number, while a new node gets the map's size before insertion; the third distinct node,
        // for instance, gets 2.
        auto const id = ids.emplace(variable->get(), static_cast<int>(ids.size())).first->second;
        out += std::to_string(id) + ' ';
    } else if (auto const* unary = std::get_if<std::shared_ptr<const UnaryOperation>>(&e)) {
        collectSharing((*unary)->operand, ids, out);
    } else if (auto const* binary = std::get_if<std::shared_ptr<const BinaryOperation>>(&e)) {
        collectSharing((*binary)->lhs, ids, out);
        collectSharing((*binary)->rhs, ids, out);
    } else if (auto const* comparison = std::get_if<std::shared_ptr<const PseudoBooleanOperation>>(&e)) {
        collectSharing((*comparison)->lhs, ids, out);
        collectSharing((*comparison)->rhs, ids, out);
    }
}

}  // namespace

std::string sharing(const BooleanExpression& e) {
    std::map<const Bool*, int> ids;
    std::string out;
    collectSharing(e, ids, out);
    return out;
}
