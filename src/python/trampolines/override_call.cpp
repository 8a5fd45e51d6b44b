#include "python/trampolines/override_call.hpp"

#include <string>

namespace nb = nanobind;

namespace korvanel_python {

namespace {

// The innermost call on this thread that is running its Python method.
thread_local const OverrideCall *innermost = nullptr;

}  // namespace

OverrideCall::OverrideCall(PyObject *self, PythonOperation &operation, bool required)
    : self_(self), operation_(operation) {
    if (!thread_holds_lock()) {
        // Without the lock the object's class may be replaced (and freed) at
        // any moment: only the answer that an optional operation has no
        // Python method is taken from it.
        if (!required && operation.cached(Py_TYPE(self)) == MethodAnswer::absent) return;
        lock_.emplace();
        if (!*lock_) {  // the interpreter is gone
            lock_.reset();
            if (required)
                nb::raise("nanobind::detail::trampoline_enter('%s::%s()'): the Python interpreter is shutting down!",
                          Py_TYPE(self)->tp_name, operation.name());
            return;
        }
    }
    PyTypeObject *type = Py_TYPE(self);  // with the lock held: the class the object has for this call
    MethodAnswer answer = operation.cached(type);
    bool present = answer == MethodAnswer::present || (answer == MethodAnswer::unknown && operation.resolve(type));
    const OverrideCall *&current = innermost;
    bool reentered = present && current && current->self_ == self && &current->operation_ == &operation;
    if (present && !reentered) {
        enclosing_ = current;
        current = this;
        found_ = true;
        return;
    }
    if (required) fail_required(reentered);
    lock_.reset();
}

OverrideCall::~OverrideCall() {
    if (found_) innermost = enclosing_;
}

void OverrideCall::fail_required(bool reentered) {
    if (reentered) {
        lock_.reset();
        nb::raise("nanobind::detail::trampoline_enter('%s()'): tried to call a pure virtual function!",
                  operation_.name());
    }
    std::string type_name = nb::type_name(nb::handle(reinterpret_cast<PyObject *>(Py_TYPE(self_)))).c_str();
    lock_.reset();
    nb::raise("nanobind::detail::trampoline_enter('%s::%s()'): tried to call a pure virtual function!",
              type_name.c_str(), operation_.name());
}

nb::object OverrideCall::invoke(PyObject **self_and_arguments, std::size_t count) const {
    PyObject *result = exit_safe(
        [&] { return PyObject_VectorcallMethod(operation_.python_name(), self_and_arguments, count, nullptr); });
    if (!result) throw nb::python_error();
    return nb::steal(result);
}

}  // namespace korvanel_python
