#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <variant>

// The two value types through which expressions are passed around. Node
// pointers held in them are never null; nodes are immutable and shared.

class Bool;
class UnaryOperation;
class BinaryOperation;
class PseudoBooleanOperation;
class UnaryIntegerOperation;
class BinaryIntegerOperation;

// The order of the alternatives is part of the interface.
using BooleanExpression = std::variant<std::shared_ptr<const Bool>,
                                       std::shared_ptr<const UnaryOperation>,
                                       std::shared_ptr<const BinaryOperation>,
                                       std::shared_ptr<const PseudoBooleanOperation>,
                                       bool>;

// A Boolean expression inside an integer expression counts as 1 or 0.
using IntegerExpression = std::variant<int32_t,
                                       BooleanExpression,
                                       std::shared_ptr<const UnaryIntegerOperation>,
                                       std::shared_ptr<const BinaryIntegerOperation>>;

// Generator of fresh auxiliary variables.
using NewAuxFn = std::function<std::shared_ptr<const Bool>()>;

// A conversion of an expression into conjunctive normal form.
using CnfTransformer = std::function<BooleanExpression(const BooleanExpression&)>;
