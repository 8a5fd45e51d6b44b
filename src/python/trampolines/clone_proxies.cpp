#include "python/trampolines/clone_proxies.hpp"

namespace korvanel_python {

PythonCloneOwner::~PythonCloneOwner() {
    // Any thread may delete a clone; the interpreter may already be gone.
    if (nanobind::detail::cleanup_guard guard{}) Py_DECREF(clone_);
}

}  // namespace korvanel_python
