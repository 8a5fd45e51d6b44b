/*
 * Turns what a Python override returns into the native result for two operations: a
 * weight-to-count map, read from a dict or any object with items(), and a MaxSAT answer, taken as
 * a member or through __index__.
 */
#include "python/trampolines/override_results.hpp"

namespace nb = nanobind;

namespace korvanel_python {

std::unordered_map<Korvanel::Weight, int32_t> weight_counts_from_python(nb::handle result) {
    nb::object items;
    // A dict, including a dict subclass, is read from its own storage, so an items method that a
    // subclass overrides is not called.
    if (PyDict_Check(result.ptr()))
        items = nb::steal(PyDict_Items(result.ptr()));  // a snapshot, in the dict's order
    else if (nb::hasattr(result, "items"))
        items = result.attr("items")();
    else
        throw nb::cast_error();
    if (!items.is_valid()) throw nb::python_error();
    std::unordered_map<Korvanel::Weight, int32_t> counts;
    for (nb::handle item : items) {
        auto [key, value] = nb::cast<std::pair<nb::object, nb::object>>(item);
        counts.emplace(nb::cast<Korvanel::Weight>(key), nb::cast<int32_t>(value));
    }
    return counts;
}

Korvanel::MAXSAT_ANSWER maxsat_answer_from_python(nb::handle result) {
    Korvanel::MAXSAT_ANSWER answer;
    // Without conversion only a member itself matches; every other value goes to the integer path
    // below.
    if (nb::try_cast(result, answer, false)) return answer;
    if (!PyIndex_Check(result.ptr())) throw nb::cast_error();
    nb::object index = nb::steal(PyNumber_Index(result.ptr()));
    if (!index.is_valid()) throw nb::python_error();
    return nb::cast<Korvanel::MAXSAT_ANSWER>(index);
}

}  // namespace korvanel_python
