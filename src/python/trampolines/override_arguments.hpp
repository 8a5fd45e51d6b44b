#pragma once

// Conversion of the native arguments of a forwarded operation into the Python
// objects that the Python method receives. Lists of literals, which solvers
// and readers pass on every call, are built directly; every other value is the
// binding layer's copy.

#include <korvanel/korvanel.hpp>
#include <nanobind/nanobind.h>
#include <nanobind/stl/string.h>
#include <nanobind/stl/unique_ptr.h>
#include <nanobind/stl/variant.h>

#include "python/value_caster.hpp"

#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

namespace korvanel_python {

// A native object lent to the Python method for the call: Python receives the
// object itself (its own Python object if it has one), never a copy.
template <class T>
struct Borrowed {
    T &object;
};

template <class T>
Borrowed<T> borrowed(T &object) {
    return Borrowed<T>{object};
}

// The Python side of a lent object. A Python object made for the call refers
// to the native object without owning it; if Python still holds it after the
// call, it is suspended (every use raises TypeError) until the same native
// object is lent again, so that it never reaches an object that may be gone.
class LentObject {
public:
    template <class T>
    explicit LentObject(T &object) {
        nanobind::object existing = nanobind::find(object);
        made_here_ = !existing.is_valid() || is_suspended(existing);
        python_ = nanobind::cast(&object, nanobind::rv_policy::reference);
        if (made_here_) nanobind::inst_set_state(python_, true, false);
    }
    LentObject(LentObject &&) = default;
    LentObject &operator=(LentObject &&) = delete;
    ~LentObject() {
        if (made_here_ && python_.is_valid() && Py_REFCNT(python_.ptr()) > 1)
            nanobind::inst_set_state(python_, false, false);
    }

    nanobind::handle python() const { return python_; }

private:
    static bool is_suspended(nanobind::handle python) {
        auto [ready, owned] = nanobind::inst_state(python);
        return !ready && !owned;
    }

    nanobind::object python_;
    bool made_here_ = false;
};

template <class T>
LentObject argument_to_python(Borrowed<T> argument) {
    return LentObject(argument.object);
}

// A list of ints made for one call, in order. A small list that the Python
// method did not keep is emptied and refilled by the next call instead of
// being freed and made again: nothing but this call referred to it, and while
// it waits it is out of the garbage collector's reach, so no Python code can
// tell it from a new list.
class LiteralList {
public:
    explicit LiteralList(const std::vector<int64_t> &literals);
    explicit LiteralList(const std::vector<int32_t> &literals);
    LiteralList(LiteralList &&other) noexcept : list_(std::exchange(other.list_, nullptr)) {}
    LiteralList &operator=(LiteralList &&) = delete;
    ~LiteralList();

    nanobind::handle python() const { return list_; }

private:
    PyObject *list_;
};

// A new list holding a new list of ints per clause, in order.
nanobind::object clauses_to_python(const std::vector<Korvanel::Clause> &clauses);

template <class T>
auto argument_to_python(T &&argument) {
    using Value = std::decay_t<T>;
    if constexpr (std::is_same_v<Value, std::vector<int64_t>> || std::is_same_v<Value, std::vector<int32_t>>)
        return LiteralList(argument);
    else if constexpr (std::is_same_v<Value, std::vector<Korvanel::Clause>>)
        return clauses_to_python(argument);
    else
        return nanobind::cast(std::forward<T>(argument), nanobind::rv_policy::copy);
}

inline nanobind::handle python_argument(const nanobind::object &argument) { return argument; }
inline nanobind::handle python_argument(const LentObject &argument) { return argument.python(); }
inline nanobind::handle python_argument(const LiteralList &argument) { return argument.python(); }

}  // namespace korvanel_python
