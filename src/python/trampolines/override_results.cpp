#include "python/trampolines/override_results.hpp"

namespace nb = nanobind;

namespace korvanel_python {

std::unordered_map<Korvanel::Weight, int32_t> weight_counts_from_python(nb::handle result) {
    nb::object items;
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

}  // namespace korvanel_python
