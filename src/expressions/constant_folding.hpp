#pragma once

#include <cstdint>
#include <optional>

#include "expressions/checked_arithmetic.hpp"
#include "expressions/expression.hpp"
#include "pb_encoding/flat_hash_map.hpp"

// The value of an integer expression built from constants only (a bool
// constant counts 0 or 1), in wrapping signed 32-bit arithmetic; no value
// when a variable or another Boolean expression occurs in it.
std::optional<int32_t> constantIntegerValue(const IntegerExpression& expression);

namespace expressions_detail {

// Constant folding in signed 64-bit arithmetic, remembering the value of
// every operation node once folded, so that folding a node and then each of
// its descendants costs one pass. A product with an exact 0 is 0, as in
// evaluation; any other value beyond 64 bits is a runtime error.
class ConstantFolder {
public:
    std::optional<int64_t> fold(const IntegerExpression& expression);

private:
    struct NodeKey {
        const void* node;
        bool operator==(const NodeKey& other) const { return node == other.node; }
        uint64_t hash() const { return reinterpret_cast<uintptr_t>(node); }
    };
    PBEnc::FlatHashMap<NodeKey, std::optional<FoldedValue>> folded_;
};

}  // namespace expressions_detail
