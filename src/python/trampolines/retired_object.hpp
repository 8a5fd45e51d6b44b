#pragma once

#include <nanobind/nanobind.h>

namespace korvanel_python {

// Puts a ready Python object of a bound class out of use for good: its
// methods, its use as an argument of a bound function and every later
// `__init__` are refused (TypeError, after the binding layer's RuntimeWarning).
// Native code holding its native part is not stopped by this. The native part
// is still destroyed with the object. An object that is not ready is left as
// it is.
void retire(nanobind::handle object) noexcept;

}  // namespace korvanel_python
