/*
 * Registers the module's small value types and enums with nanobind, one function per type. Two
 * helpers handle C strings: the InterfaceInfo properties turn a null into None, while its __repr__
 * requires text and throws on null. PbConstraint gets its operator enum nested in its class, and a
 * __repr__ built from join_numbers and op_name.
 */
#include "python/value_types.hpp"

#include "core/files/compression_format.hpp"

#include <korvanel/korvanel.hpp>
#include <nanobind/stl/optional.h>
#include <nanobind/stl/string.h>
#include <nanobind/stl/vector.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace nb = nanobind;
using namespace nb::literals;

namespace {

// Throws rather than build a std::string from a null pointer, which is undefined behavior. The
// binding layer passes the exception on to Python.
std::string required_text(const char *text) {
    if (!text) throw std::logic_error("basic_string: construction from null is not valid");
    return text;
}

// Example: {1, -2} gives "[1, -2]" and an empty vector gives "[]".
std::string join_numbers(const std::vector<int64_t> &numbers) {
    std::string text = "[";
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (i) text += ", ";
        text += std::to_string(numbers[i]);
    }
    return text + "]";
}

// The texts match the OP values exported into the PbConstraint class below. The throw covers a
// value outside the five enumerators, which no case matches.
const char *op_name(Korvanel::PbConstraint::OP op) {
    switch (op) {
        case Korvanel::PbConstraint::OP::LT: return "PbConstraint.LT";
        case Korvanel::PbConstraint::OP::LTE: return "PbConstraint.LTE";
        case Korvanel::PbConstraint::OP::GT: return "PbConstraint.GT";
        case Korvanel::PbConstraint::OP::GTE: return "PbConstraint.GTE";
        case Korvanel::PbConstraint::OP::EQ: return "PbConstraint.EQ";
    }
    throw std::runtime_error("unreachable");
}

// Example: lits {1, 2}, no weights, GTE and bound 1 render as PbConstraint(lits=[1, 2],
// weights=None, op=PbConstraint.GTE, bound=1).
std::string pb_constraint_repr(const Korvanel::PbConstraint &c) {
    return "PbConstraint(lits=" + join_numbers(c.lits) +
           ", weights=" + (c.weights ? join_numbers(*c.weights) : std::string("None")) +
           ", op=" + op_name(c.op) + ", bound=" + std::to_string(c.bound) + ")";
}

constexpr const char *kSolvingBudgetDoc =
    "A budget for the underlying solver.\n"
    "\n"
    "The budget allows to set a limit to the solvers based on different limits. "
    "Currently the supported limits are:\n"
    "- num_conflicts: Number of conflicts\n"
    "- num_propagations: Number of propagations\n"
    "- cpu_time_seconds: CPU Time in seconds";

constexpr const char *kPbConstraintDoc =
    "A Pseudo-Boolean (PB) constraint.\n"
    "\n"
    "The constraint has the general form $\\sum_i w_i l_i \\; op \\; b$, where:\n"
    "- lits: the literals $l_i$, as DIMACS numbers.\n"
    "- weights: the optional weights $w_i$; when omitted every weight is 1, "
    "resulting in an unweighted cardinality constraint.\n"
    "- op: the comparison operator $op$.\n"
    "- bound: the right-hand side $b$.";

}  // namespace

void define_interface_info(nb::module_ &module) {
    using Korvanel::InterfaceInfo;
    // Unlike required_text, this turns a null pointer into std::nullopt, which the optional caster
    // hands to Python as None.
    auto optional_text = [](const char *text) -> std::optional<std::string> {
        if (!text) return std::nullopt;
        return std::string(text);
    };
    nb::class_<InterfaceInfo>(module, "InterfaceInfo")
        .def_prop_ro("api_version", [](const InterfaceInfo &info) { return info.api_version; })
        .def_prop_ro("interface_name",
                     [optional_text](const InterfaceInfo &info) { return optional_text(info.interface_name); })
        .def_prop_ro("implementation_name",
                     [optional_text](const InterfaceInfo &info) {
                         return optional_text(info.implementation_name);
                     })
        .def("__repr__", [](const InterfaceInfo &info) {
            // An info whose names are null therefore raises from __repr__, while its properties
            // return None.
            return "<InterfaceInfo api_version=" + std::to_string(info.api_version) +
                   ", interface_name='" + required_text(info.interface_name) +
                   "', implementation_name='" + required_text(info.implementation_name) + "'>";
        });
}

void define_special_weights(nb::module_ &module) {
    // export_values also puts TOP_WEIGHT directly in the module namespace.
    nb::enum_<Korvanel::SPECIAL_WEIGHTS>(module, "SPECIAL_WEIGHTS")
        .value("TOP_WEIGHT", Korvanel::SPECIAL_WEIGHTS::TOP_WEIGHT)
        .export_values();
}

void define_solving_budget(nb::module_ &module) {
    using Korvanel::SolvingBudget;
    nb::class_<SolvingBudget>(module, "SolvingBudget", kSolvingBudgetDoc)
        .def(
            "__init__",
            [](SolvingBudget *self, std::optional<int32_t> num_conflicts,
               std::optional<int32_t> num_propagations, std::optional<int32_t> cpu_time_seconds) {
                // nanobind passes __init__ uninitialized storage, so the object is built in place.
                // The three values are brace-initialized in SolvingBudget's member order. kw_only
                // makes all three keyword-only, and each one left out arrives as std::nullopt.
                new (self) SolvingBudget{num_conflicts, num_propagations, cpu_time_seconds};
            },
            nb::kw_only(), "num_conflicts"_a = nb::none(), "num_propagations"_a = nb::none(),
            "cpu_time_seconds"_a = nb::none())
        .def_rw("num_conflicts", &SolvingBudget::num_conflicts)
        .def_rw("num_propagations", &SolvingBudget::num_propagations)
        .def_rw("cpu_time_seconds", &SolvingBudget::cpu_time_seconds);
}

void define_pb_constraint(nb::module_ &module) {
    using Korvanel::PbConstraint;
    // The class object is made first so the enum can be registered inside it as PbConstraint.OP.
    // export_values then also sets PbConstraint.LT and the others, the names op_name prints.
    nb::class_<PbConstraint> cls(module, "PbConstraint", kPbConstraintDoc);
    nb::enum_<PbConstraint::OP>(cls, "OP", "Comparison operators for PB constraints.")
        .value("LTE", PbConstraint::OP::LTE)
        .value("LT", PbConstraint::OP::LT)
        .value("GTE", PbConstraint::OP::GTE)
        .value("GT", PbConstraint::OP::GT)
        .value("EQ", PbConstraint::OP::EQ)
        .export_values();
    // The first constructor takes no weights and the second takes a weights list. nanobind tries
    // overloads in the order they are registered.
    cls.def(nb::init<std::vector<int64_t>, PbConstraint::OP, int32_t>(), "lits"_a, "op"_a, "bound"_a)
        .def(nb::init<std::vector<int64_t>, std::vector<int64_t>, PbConstraint::OP, int32_t>(),
             "lits"_a, "weights"_a, "op"_a, "bound"_a)
        .def_rw("lits", &PbConstraint::lits)
        .def_ro("weights", &PbConstraint::weights)
        .def_rw("op", &PbConstraint::op)
        .def_rw("bound", &PbConstraint::bound)
        .def("__repr__", &pb_constraint_repr);
}

void define_maxsat_answer(nb::module_ &module) {
    using Korvanel::MAXSAT_ANSWER;
    nb::enum_<MAXSAT_ANSWER>(module, "MAXSAT_ANSWER", "Represents the answer for a MaxSAT solve call.")
        .value("UNKNOWN", MAXSAT_ANSWER::UNKNOWN)
        .value("SATISFIABLE", MAXSAT_ANSWER::SATISFIABLE)
        .value("UNSATISFIABLE", MAXSAT_ANSWER::UNSATISFIABLE)
        .value("OPTIMAL", MAXSAT_ANSWER::OPTIMAL)
        .export_values();
}

void define_compression_format(nb::module_ &module) {
    using Korvanel::file_formats::CompressionFormat;
    // Unlike the other enums here, its values are not exported, so Python reaches them only as
    // CompressionFormat.NONE and so on.
    nb::enum_<CompressionFormat>(module, "CompressionFormat")
        .value("NONE", CompressionFormat::NONE)
        .value("GZIP", CompressionFormat::GZIP)
        .value("BZIP2", CompressionFormat::BZIP2)
        .value("XZ", CompressionFormat::XZ)
        .value("ZSTD", CompressionFormat::ZSTD);
}
