#pragma once

#include <nanobind/nanobind.h>

namespace korvanel_python {

// Puts a ready Python object of a bound class out of use for good: every use
// and every later `__init__` are refused (TypeError, after the binding layer's
// RuntimeWarning). Its native part is still destroyed with it. An object that
// is not ready is left as it is.
void retire(nanobind::handle object) noexcept;

}  // namespace korvanel_python
