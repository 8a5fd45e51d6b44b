#include "python/modelling/python_callables.hpp"

#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <utility>

#include "expressions/auxiliary_variables.hpp"
#include "expressions/full_cnf.hpp"
#include "python/interpreter_lock.hpp"
#include "python/modelling/expression_casters.hpp"

namespace nb = nanobind;

namespace {

// The module's to_cnf function. Deliberately never released: held so that
// its address cannot pass to another object.
PyObject *full_cnf_function = nullptr;

// A strong reference that copies cheaply and drops the object under the lock.
class CallableReference {
public:
    explicit CallableReference(nb::handle callable)
        : object_(callable.inc_ref().ptr(), [](PyObject *object) {
              korvanel_python::InterpreterLock lock;
              if (lock) Py_DECREF(object);
          }) {}

    nb::object call() const {
        PyObject *result = korvanel_python::exit_safe([&] { return PyObject_CallNoArgs(object_.get()); });
        if (!result) throw nb::python_error();
        return nb::steal(result);
    }

    nb::object call(nb::handle argument) const {
        PyObject *result =
            korvanel_python::exit_safe([&] { return PyObject_CallOneArg(object_.get(), argument.ptr()); });
        if (!result) throw nb::python_error();
        return nb::steal(result);
    }

private:
    std::shared_ptr<PyObject> object_;
};

// repr() of a result for an error message, kept short; the type name when
// repr fails or is no UTF-8 text.
std::string describe(nb::handle result) {
    std::string text = std::string("an object of type ") + Py_TYPE(result.ptr())->tp_name;
    if (PyObject *repr = PyObject_Repr(result.ptr())) {
        Py_ssize_t size = 0;
        if (const char *utf8 = PyUnicode_AsUTF8AndSize(repr, &size)) text.assign(utf8, static_cast<std::size_t>(size));
        Py_DECREF(repr);
    }
    PyErr_Clear();
    constexpr std::size_t kLimit = 200;
    if (text.size() > kLimit) text = text.substr(0, kLimit) + "...";
    return text;
}

// An object of the node class T that holds no node (made by allocation only).
template <typename T>
bool isNodeless(nb::handle result) {
    return nb::isinstance<T>(result) && !nb::inst_ready(result);
}

// A result that does not convert: a pending Python error wins; an empty node
// is named; anything else is the standard bad cast.
[[noreturn]] void refuseResult(const char *role, nb::handle result, const char *expected, bool nodeless) {
    if (PyErr_Occurred()) throw nb::python_error();
    if (result.is_none())
        throw std::runtime_error(std::string(role) + " returned None, which is not " + expected);
    if (nodeless)
        throw std::runtime_error(std::string(role) + " returned " + describe(result) + ", which holds no node");
    throw std::bad_cast();
}

void requireInterpreter(const korvanel_python::InterpreterLock &lock) {
    if (!lock) throw std::runtime_error("Cannot call a Python callable: the interpreter is shutting down");
}

}  // namespace

NewAuxFn wrapNewAuxFn(nb::handle callable) {
    return [reference = CallableReference(callable)]() -> std::shared_ptr<const Bool> {
        korvanel_python::InterpreterLock lock;
        requireInterpreter(lock);
        nb::object result = reference.call();
        std::shared_ptr<const Bool> node;
        if (!nb::detail::modelling_casters::loadNode(result, nullptr, node))
            refuseResult("new_aux_fn", result, "a Bool", isNodeless<Bool>(result));
        return node;
    };
}

void recognizeFullCnfFunction(nb::handle to_cnf) { full_cnf_function = to_cnf.inc_ref().ptr(); }

CnfTransformer wrapCnfTransformer(nb::handle callable) {
    if (callable.ptr() == full_cnf_function) return FullCnfTransformer{defaultNewAux};
    return [reference = CallableReference(callable)](const BooleanExpression &expression) -> BooleanExpression {
        korvanel_python::InterpreterLock lock;
        requireInterpreter(lock);
        using Caster = nb::detail::make_caster<BooleanExpression>;
        nb::object argument = nb::steal(Caster::from_cpp(expression, nb::rv_policy::reference, nullptr));
        if (!argument.is_valid()) throw nb::python_error();
        nb::object result = reference.call(argument);
        Caster caster;
        nb::detail::cleanup_list cleanup(nullptr);
        const bool converted = caster.from_python(result, (uint32_t) nb::detail::cast_flags::convert, &cleanup);
        cleanup.release();
        if (!converted)
            refuseResult("cnf_transformer", result, "a Boolean expression",
                         isNodeless<Bool>(result) || isNodeless<UnaryOperation>(result) ||
                             isNodeless<BinaryOperation>(result) || isNodeless<PseudoBooleanOperation>(result));
        return std::move(caster.value);
    };
}
