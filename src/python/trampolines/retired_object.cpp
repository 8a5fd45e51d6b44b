#include "python/trampolines/retired_object.hpp"

namespace nb = nanobind;

namespace korvanel_python {

// The binding layer's documented instance states are "ready" and "not
// constructed", and `__init__` accepts an object in the latter, building a new
// native object in its memory. Its third state, which it sets when a unique
// pointer takes an object over, refuses both. This is its entry point for
// that state (kept to this file; check it when the pinned binding-layer
// version changes). Without a deleter it changes the state only, so the
// object keeps its native part and destroys it when it goes.
void retire(nb::handle object) noexcept {
    if (nb::inst_ready(object)) NB_CALL(nb_type_relinquish_ownership)(object.ptr(), false);
}

}  // namespace korvanel_python
