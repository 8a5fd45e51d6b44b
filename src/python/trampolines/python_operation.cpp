#include "python/trampolines/python_operation.hpp"

#include <cstring>

namespace korvanel_python {

namespace {

// Version tags are never reused, so a tag names one class in one state; 0
// means that the class has none (the answer is then searched every time).
unsigned int version_tag(PyTypeObject *type) noexcept {
    return __atomic_load_n(&type->tp_version_tag, __ATOMIC_ACQUIRE);
}

uint64_t encode(unsigned int tag, MethodAnswer answer) noexcept {
    return (static_cast<uint64_t>(tag) << 2) | static_cast<uint64_t>(answer);
}

// The function types of the binding layer: what it binds as methods and
// functions, and what a bound method of it looks like.
bool is_binding_function(PyObject *attribute) noexcept {
    const char *type_name = Py_TYPE(attribute)->tp_name;
    return std::strcmp(type_name, "nanobind.nb_method") == 0 || std::strcmp(type_name, "nanobind.nb_func") == 0 ||
           std::strcmp(type_name, "nanobind.nb_bound_method") == 0;
}

}  // namespace

MethodAnswer PythonOperation::cached(PyTypeObject *type) const noexcept {
    unsigned int tag = version_tag(type);
    if (tag == 0) return MethodAnswer::unknown;
    uint64_t entry = answers_[tag & (answer_slots - 1)].load(std::memory_order_acquire);
    if ((entry >> 2) != tag) return MethodAnswer::unknown;
    return static_cast<MethodAnswer>(entry & 3);
}

bool PythonOperation::resolve(PyTypeObject *type) {
    if (!python_name_) {
        python_name_ = PyUnicode_InternFromString(name_);  // kept for the life of the process
        if (!python_name_) throw nanobind::python_error();
    }
    PyUnstable_Type_AssignVersionTag(type);
    unsigned int tag = version_tag(type);
    PyObject *attribute = _PyType_Lookup(type, python_name_);  // borrowed; sets no error
    bool present = attribute && !is_binding_function(attribute);
    if (tag != 0 && version_tag(type) == tag)
        answers_[tag & (answer_slots - 1)].store(encode(tag, present ? MethodAnswer::present : MethodAnswer::absent),
                                                 std::memory_order_release);
    return present;
}

}  // namespace korvanel_python
