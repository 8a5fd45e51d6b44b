#pragma once

// The four Plugin operations of every trampoline, forwarded to the Python
// methods of the same names; without one, the interface's default runs.

#include "python/trampolines/forwarding.hpp"
#include "python/trampolines/operations.hpp"

#include <korvanel/korvanel.hpp>
#include <nanobind/trampoline.h>

#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

namespace korvanel_python {

// Whether the Python object that holds a trampoline is an object of the
// trampoline's own interface: `NonIncrSatSolver.__init__` given an object of a
// `SatSolver` subclass would otherwise build a trampoline lacking the slots
// that the object's class promises.
inline bool holds_interface(const nanobind::detail::trampoline &trampoline, const std::type_info &interface) {
    return nanobind::type_info(Py_TYPE(trampoline.base().ptr())) == interface;
}

template <class Interface>
class PluginOverrides : public Interface {
public:
    NB_TRAMPOLINE(Interface);

    // An object of another interface's class is refused like any argument
    // that does not fit `__init__` (TypeError).
    PluginOverrides() {
        if (!holds_interface(nb_trampoline, typeid(Interface))) throw nanobind::next_overload();
    }

    Korvanel::ParameterSpace get_parameter_space() override {
        return forward_optional<Korvanel::ParameterSpace>(nb_trampoline, operations::get_parameter_space,
                                                          [this] { return Interface::get_parameter_space(); });
    }
    std::vector<std::pair<std::string, std::string>> list_attributes() const override {
        return forward_optional<std::vector<std::pair<std::string, std::string>>>(
            nb_trampoline, operations::list_attributes, [this] { return Interface::list_attributes(); });
    }
    void set(const std::string &name, const Korvanel::Value &value) override {
        forward_optional<void>(
            nb_trampoline, operations::set, [&] { Interface::set(name, value); }, name, value);
    }
    Korvanel::Value get(const std::string &name) override {
        return forward_optional<Korvanel::Value>(
            nb_trampoline, operations::get, [&] { return Interface::get(name); }, name);
    }

protected:
    // The Python object that contains this native object.
    const nanobind::detail::trampoline &python_self() const { return nb_trampoline; }
};

}  // namespace korvanel_python
