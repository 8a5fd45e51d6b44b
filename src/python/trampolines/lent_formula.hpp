#pragma once

// The native part of the Python `CnfFormula` made when a formula made natively
// is lent to a Python method: a formula of its own that forwards every virtual
// operation to the caller's formula until the call ends (see LentContainer).
// Its own clauses stay empty, and the non-virtual reads of `CnfFormula` read
// them. So every binding that reads a formula's clauses asks `formula_shown`
// for the formula that a Python `CnfFormula` stands for; native code cannot.

#include "python/trampolines/lent_target.hpp"
#include "python/trampolines/plugin_forwarders.hpp"

#include <korvanel/cnf_formula.hpp>

#include <typeinfo>

namespace korvanel_python {

class LentFormula final
    : public detail::ClauseContainerForwarder<Korvanel::CnfFormula, LentTarget<Korvanel::CnfFormula>> {
public:
    using ClauseContainerForwarder::ClauseContainerForwarder;
};

// The caller's formula for a lent one (a RuntimeError once its call ended),
// otherwise the formula itself.
inline const Korvanel::CnfFormula &formula_shown(const Korvanel::CnfFormula &formula) {
    if (typeid(formula) != typeid(LentFormula)) return formula;
    return static_cast<const LentFormula &>(formula).reach().target();
}

}  // namespace korvanel_python
