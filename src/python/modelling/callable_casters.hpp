#pragma once

// Conversions of Python callables to NewAuxFn and CnfTransformer: any object
// that Python reports as callable is accepted (wrapped, see
// python_callables.hpp); anything else, None included, is refused. Include
// this header (never nanobind/stl/function.h) wherever these types are
// bound.

#include <nanobind/nanobind.h>

#include "python/modelling/expression_casters.hpp"
#include "python/modelling/python_callables.hpp"

namespace korvanel_python {

// Wraps `src` into `value` if Python reports it as callable.
template <class Function>
bool wrap_callable(nanobind::handle src, Function &value, Function (*wrap)(nanobind::handle)) noexcept {
    if (src.is_none() || !PyCallable_Check(src.ptr())) return false;
    try {
        value = wrap(src);
    } catch (...) {
        return false;
    }
    return true;
}

}  // namespace korvanel_python

NAMESPACE_BEGIN(NB_NAMESPACE)
NAMESPACE_BEGIN(detail)

template <> struct type_caster<NewAuxFn> {
    NB_TYPE_CASTER(NewAuxFn, const_name("collections.abc.Callable[[], ") +
                                 make_caster<std::shared_ptr<const Bool>>::Name + const_name("]"))

    bool from_python(handle src, uint32_t, cleanup_list *) noexcept {
        return korvanel_python::wrap_callable(src, value, &wrapNewAuxFn);
    }
};

template <> struct type_caster<CnfTransformer> {
    NB_TYPE_CASTER(CnfTransformer, const_name("collections.abc.Callable[[") +
                                       make_caster<BooleanExpression>::Name + const_name("], ") +
                                       make_caster<BooleanExpression>::Name + const_name("]"))

    bool from_python(handle src, uint32_t, cleanup_list *) noexcept {
        return korvanel_python::wrap_callable(src, value, &wrapCnfTransformer);
    }
};

NAMESPACE_END(detail)
NAMESPACE_END(NB_NAMESPACE)
