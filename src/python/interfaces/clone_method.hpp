#pragma once

// The `clone` method of an interface class, annotated with that class as its
// result type.

#include "python/trampolines/clone_proxies.hpp"

#include <nanobind/nanobind.h>

namespace korvanel_python {

template <class Interface>
nanobind::typed<nanobind::object, Interface> clone_method(Interface &self) {
    return clone_to_python<Interface>(self);
}

}  // namespace korvanel_python
