#include "python/trampolines/override_arguments.hpp"

namespace nb = nanobind;

namespace korvanel_python {

namespace {

// Lists of at most this many slots are kept for reuse; a longer one (a model,
// say) is freed, so that a waiting list never holds much memory.
constexpr Py_ssize_t reused_capacity = 64;

// The list that waits to be refilled: empty, untracked by the garbage
// collector, referenced only from here. Touched with the interpreter lock held.
PyObject *waiting_list = nullptr;

// An empty list with room for `size` items: the waiting one if it is large
// enough, otherwise a new one.
PyObject *empty_list(Py_ssize_t size) {
    PyObject *list = std::exchange(waiting_list, nullptr);
    if (list && reinterpret_cast<PyListObject *>(list)->allocated >= size) return list;
    Py_XDECREF(list);
    list = PyList_New(size);
    if (list) Py_SET_SIZE(list, 0);
    return list;
}

// Empties a list that nothing else refers to and keeps it for the next call,
// or frees it. The list stays consistent while its items are released, since
// releasing an item may run Python code.
void give_back(PyObject *list) {
    auto *items = reinterpret_cast<PyListObject *>(list);
    if (Py_REFCNT(list) != 1 || waiting_list || items->allocated > reused_capacity || items->allocated < 0) {
        Py_DECREF(list);
        return;
    }
    PyObject_GC_UnTrack(list);
    while (Py_SIZE(list) > 0) {
        Py_ssize_t last = Py_SIZE(list) - 1;
        PyObject *item = items->ob_item[last];
        Py_SET_SIZE(list, last);
        Py_DECREF(item);
    }
    if (Py_REFCNT(list) != 1 || waiting_list) {  // an item's finaliser reached the list or left one waiting
        PyObject_GC_Track(list);
        Py_DECREF(list);
        return;
    }
    waiting_list = list;
}

// A list of the literals as a new reference.
template <class Int>
PyObject *filled_list(const std::vector<Int> &literals) {
    auto size = static_cast<Py_ssize_t>(literals.size());
    PyObject *list = empty_list(size);
    if (!list) throw nb::python_error();
    for (Py_ssize_t i = 0; i < size; ++i) {
        PyObject *item = PyLong_FromLongLong(literals[i]);
        if (!item) {
            give_back(list);
            throw nb::python_error();
        }
        PyList_SET_ITEM(list, i, item);
        Py_SET_SIZE(list, i + 1);
    }
    if (!PyObject_GC_IsTracked(list)) PyObject_GC_Track(list);
    return list;
}

}  // namespace

LiteralList::LiteralList(const std::vector<int64_t> &literals) : list_(filled_list(literals)) {}
LiteralList::LiteralList(const std::vector<int32_t> &literals) : list_(filled_list(literals)) {}

LiteralList::~LiteralList() {
    if (list_) give_back(list_);
}

nb::object clauses_to_python(const std::vector<Korvanel::Clause> &clauses) {
    nb::object list = nb::steal(PyList_New(static_cast<Py_ssize_t>(clauses.size())));
    if (!list.is_valid()) throw nb::python_error();
    for (std::size_t i = 0; i < clauses.size(); ++i)
        PyList_SET_ITEM(list.ptr(), static_cast<Py_ssize_t>(i), filled_list(clauses[i]));
    return list;
}

}  // namespace korvanel_python
