#pragma once

#include <memory>
#include <vector>

#include "pb_encoding/formula_class.hpp"

// Simplifying builders of formula nodes: constants, equal and complementary
// operands are folded and operands canonically ordered before a raw
// constructor is called.
std::shared_ptr<FormulaClass> AND(const std::shared_ptr<FormulaClass>& a, const std::shared_ptr<FormulaClass>& b);
// Conjunction of a list; drops its true elements and sorts it (3+ elements).
std::shared_ptr<FormulaClass> AND(std::vector<std::shared_ptr<FormulaClass>>& v);
std::shared_ptr<FormulaClass> XOR(std::shared_ptr<FormulaClass> a, std::shared_ptr<FormulaClass> b);
std::shared_ptr<FormulaClass> ITE(std::shared_ptr<FormulaClass> c, std::shared_ptr<FormulaClass> t,
                                  std::shared_ptr<FormulaClass> e);
std::shared_ptr<FormulaClass> Pure_ITE(std::shared_ptr<FormulaClass> c, std::shared_ptr<FormulaClass> t,
                                       std::shared_ptr<FormulaClass> e);
std::shared_ptr<FormulaClass> Monotonic_ITE(std::shared_ptr<FormulaClass> c, std::shared_ptr<FormulaClass> t,
                                            std::shared_ptr<FormulaClass> e);
std::shared_ptr<FormulaClass> FAs(std::shared_ptr<FormulaClass> a, std::shared_ptr<FormulaClass> b,
                                  std::shared_ptr<FormulaClass> c);
std::shared_ptr<FormulaClass> FAc(std::shared_ptr<FormulaClass> a, std::shared_ptr<FormulaClass> b,
                                  std::shared_ptr<FormulaClass> c);
