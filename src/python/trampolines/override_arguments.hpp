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

#include "python/trampolines/lent_container.hpp"
#include "python/value_caster.hpp"

#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

namespace korvanel_python {

// A native object lent to the Python method for the call: Python receives the
// object itself, never a copy (see LentContainer).
template <class T>
struct Borrowed {
    T &object;
};

template <class T>
Borrowed<T> borrowed(T &object) {
    return Borrowed<T>{object};
}

inline LentContainer argument_to_python(Borrowed<Korvanel::ClauseContainer> argument) {
    return LentContainer(argument.object);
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
inline nanobind::handle python_argument(const LentContainer &argument) { return argument.python(); }
inline nanobind::handle python_argument(const LiteralList &argument) { return argument.python(); }

}  // namespace korvanel_python
