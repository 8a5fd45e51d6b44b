/*
 * Binds DimacsVariablePool to Python with three constructors and its get_variable, decode_literal
 * and new_aux methods. The seeded constructors obtain the pool from seededPool, so an id that
 * seededPool rejects surfaces as its invalid_argument error.
 */
#include "python/modelling/variable_pool_class.hpp"

#include <nanobind/stl/optional.h>
#include <nanobind/stl/pair.h>
#include <nanobind/stl/string.h>
#include <nanobind/stl/unordered_map.h>
#include <nanobind/stl/vector.h>

#include <new>

#include "expressions/dimacs_variable_pool.hpp"
#include "python/modelling/expression_casters.hpp"
#include "python/modelling/variable_pool_seeding.hpp"

namespace nb = nanobind;
using namespace nb::literals;

namespace {

// Shared by the class itself and its no-argument constructor.
constexpr const char *kPoolDoc =
    "Pool of DIMACS variables.\n\nMaintains a mapping between named variables and DIMACS integer literals.\n";

using Pairs = std::vector<std::pair<std::string, int32_t>>;
using Mapping = std::unordered_map<std::string, int32_t>;

}  // namespace

void define_variable_pool_class(nb::module_ &module) {
    // The three __init__ overloads take no argument, a list of (name, id) pairs, or a dict from
    // name to id.
    nb::class_<DimacsVariablePool>(module, "DimacsVariablePool", kPoolDoc)
        .def(nb::init<>(), kPoolDoc)
        // Positional-only overloads; the pool is built before the object is.
        .def(
            "__init__",
            [](DimacsVariablePool *self, const Pairs &pairs) { new (self) DimacsVariablePool(seededPool(pairs)); },
            "Construct a variable pool from a list of (name, DIMACS id) pairs.\n\nArgs:\n    mapping: List of "
            "(name, DIMACS id) pairs.\n")
        .def(
            "__init__",
            [](DimacsVariablePool *self, const Mapping &mapping) {
                // nanobind hands __init__ uninitialised storage, so the pool is
                // placement-constructed there. A dict is seeded in the std::unordered_map's
                // iteration order, not its insertion order. With {"a": 1, "b": 1}, which name is
                // applied last for id 1 is not fixed, whereas the pairs [("a", 1), ("b", 1)]
                // always apply b last.
                new (self) DimacsVariablePool(seededPool(mapping));
            },
            "Construct a variable pool from a mapping of variable names to DIMACS ids.\n\nArgs:\n    mapping: "
            "Dictionary mapping variable names to DIMACS ids.\n")
        .def("get_variable", &DimacsVariablePool::get_variable, "name"_a,
             "Get or create a DIMACS variable for a given name.\n\nIf the name has not been seen previously by the "
             "pool,\na new DIMACS variable is introduced.\n\nArgs:\n    name: Variable name.\n\nReturns:\n    The "
             "DIMACS variable associated to this name in this pool.\n")
        .def("decode_literal", &DimacsVariablePool::decode_literal, "literal"_a,
             "Decode a DIMACS literal into its variable name (if known).\n\nArgs:\n    literal: DIMACS "
             "literal.\n\nReturns:\n    Variable name corresponding to the literal.\n")
        .def("new_aux", &DimacsVariablePool::new_aux,
             "Create a new auxiliary DIMACS variable.\n\nReturns:\n    A fresh DIMACS variable not previously used.\n");
}
