#include "python/trampolines/clone_proxies.hpp"

#include "python/interpreter_lock.hpp"

namespace korvanel_python {

PythonCloneOwner::~PythonCloneOwner() {
    // Any thread may delete a clone; the interpreter may already be gone.
    if (InterpreterLock lock{}) Py_DECREF(clone_);
}

}  // namespace korvanel_python
