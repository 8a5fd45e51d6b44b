#include "python/trampolines/python_operation.hpp"

#include <cstring>

namespace korvanel_python {

namespace {

// The class's version tag, 0 for none. Version tags are never reused, so a
// tag that was valid when an answer was stored names one class in one state.
unsigned int version_tag(PyTypeObject *type) noexcept {
    return __atomic_load_n(&type->tp_version_tag, __ATOMIC_ACQUIRE);
}

// The class's tag if the interpreter keeps it up to date, else 0. Once the
// interpreter has run out of tags, a class can keep one without the valid
// flag, and then changes of the class no longer replace it: answers are
// stored only under valid tags, so such a tag never finds one.
unsigned int valid_version_tag(PyTypeObject *type) noexcept {
    if (!(__atomic_load_n(&type->tp_flags, __ATOMIC_ACQUIRE) & Py_TPFLAGS_VALID_VERSION_TAG)) return 0;
    return version_tag(type);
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
    if (tag == 0 || index_ >= class_answers::max_operations) return MethodAnswer::unknown;
    return class_answers::load(type, tag, index_);
}

bool PythonOperation::resolve(PyTypeObject *type) {
    if (!python_name_) {
        python_name_ = PyUnicode_InternFromString(name_);  // kept for the life of the process
        if (!python_name_) throw nanobind::python_error();
    }
    unsigned int tag = PyUnstable_Type_AssignVersionTag(type) ? valid_version_tag(type) : 0;
    PyObject *attribute = _PyType_Lookup(type, python_name_);  // borrowed; sets no error
    bool present = attribute && !is_binding_function(attribute);
    if (tag != 0 && index_ < class_answers::max_operations && valid_version_tag(type) == tag)
        class_answers::store(type, tag, index_, present ? MethodAnswer::present : MethodAnswer::absent);
    return present;
}

}  // namespace korvanel_python
