/*
 * Registers the Python classes for the parameter space, the four scalar parameter kinds and the
 * eleven interface parameter kinds. `get_parameter` does not hand out the parameter stored in the
 * space: `copy_parameter` tries each known kind in turn with `dynamic_cast`, copies the first
 * match into a new object and gives Python ownership of it, so the Python object has that kind's
 * class. Every subclass names `Parameter` as its base, so `define_parameter_classes` must run
 * before `define_interface_parameter_classes`.
 */
#include "python/parameters.hpp"

#include "python/value_caster.hpp"

#include <korvanel/korvanel.hpp>
#include <nanobind/stl/string.h>
#include <nanobind/stl/unique_ptr.h>
#include <nanobind/stl/vector.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace nb = nanobind;
using namespace nb::literals;

namespace {

using Korvanel::Parameter;

// Writes `result` only on a match. Because `dynamic_cast` also succeeds for classes derived from
// `Kind`, the first kind in the caller's chain that matches decides the copy's type and its Python
// class.
template <class Kind>
bool try_copy(const Parameter &parameter, nb::object &result) {
    const auto *kind = dynamic_cast<const Kind *>(&parameter);
    if (!kind) return false;
    result = nb::cast(std::make_unique<Kind>(*kind));
    return true;
}

// A new Python object holding a copy of the stored parameter, as its kind.
nb::typed<nb::object, Parameter> copy_parameter(const Parameter &parameter) {
    using namespace Korvanel;
    nb::object result;
    // The `||` chain stops at the first kind that matches, so at most one copy is made.
    bool found = try_copy<CategoricalParameter>(parameter, result) ||
                 try_copy<IntegerParameter>(parameter, result) ||
                 try_copy<RealParameter>(parameter, result) ||
                 try_copy<BooleanParameter>(parameter, result) ||
                 try_copy<InterfaceParameter<Plugin>>(parameter, result) ||
                 try_copy<InterfaceParameter<ClauseContainer>>(parameter, result) ||
                 try_copy<InterfaceParameter<NonIncrSatSolver>>(parameter, result) ||
                 try_copy<InterfaceParameter<SatSolver>>(parameter, result) ||
                 try_copy<InterfaceParameter<WClauseContainer>>(parameter, result) ||
                 try_copy<InterfaceParameter<NonIncrMaxSatSolver>>(parameter, result) ||
                 try_copy<InterfaceParameter<MaxSatSolver>>(parameter, result) ||
                 try_copy<InterfaceParameter<PbToCnfEncoder>>(parameter, result) ||
                 try_copy<InterfaceParameter<CnfToPbDecoder>>(parameter, result) ||
                 try_copy<InterfaceParameter<Propagator>>(parameter, result) ||
                 try_copy<InterfaceParameter<Learner>>(parameter, result);
    // A kind missing from the chain raises this error (a `RuntimeError` in Python) instead of
    // returning an empty object.
    if (!found) throw std::runtime_error("Unknown Parameter type in visit");
    return result;
}

// Adds no methods of its own; `default_value` and `is_valid` come from the `Parameter` base.
template <class T>
void define_interface_parameter(nb::module_ &module, const char *name) {
    nb::class_<Korvanel::InterfaceParameter<T>, Parameter>(module, name);
}

}  // namespace

void define_parameter_space(nb::module_ &module) {
    using Korvanel::ParameterSpace;
    nb::class_<ParameterSpace>(module, "ParameterSpace",
                               "Manages a collection of parameters, each identified by a unique name.")
        .def(
            "get_parameter",
            [](ParameterSpace &space, const std::string &name) {
                // The copy is owned by the Python object, so it stays valid independently of the
                // space's stored parameter.
                return copy_parameter(space.get_parameter(name));
            },
            "name"_a,
            "Get the parameter with this name.")
        .def("all_parameters", &ParameterSpace::all_parameters,
             "Get all the valid parameters from this space.");
}

void define_parameter_classes(nb::module_ &module) {
    using namespace Korvanel;
    // Must be registered before any class below that names `Parameter` as its base.
    nb::class_<Parameter>(module, "Parameter", "Base class for all parameter types.")
        .def("default_value", &Parameter::default_value, "The default value for this parameter.")
        .def("is_valid", &Parameter::is_valid, "value"_a,
             "Checks that the value is in the domain and has the correct type.");
    nb::class_<CategoricalParameter, Parameter>(
        module, "CategoricalParameter", "Represents a categorical parameter with discrete choices.");
    nb::class_<IntegerParameter, Parameter>(
        module, "IntegerParameter", "Represents an integer-valued parameter with a range of valid values.");
    nb::class_<RealParameter, Parameter>(module, "RealParameter",
                                         "Represents a floating-point parameter with range constraints.");
    nb::class_<BooleanParameter, Parameter>(module, "BooleanParameter",
                                            "Represents a boolean-valued parameter.");
}

// Each class derives from `Parameter`, which must already be registered.
void define_interface_parameter_classes(nb::module_ &module) {
    using namespace Korvanel;
    define_interface_parameter<Plugin>(module, "PluginParameter");
    define_interface_parameter<ClauseContainer>(module, "ClauseContainerParameter");
    define_interface_parameter<NonIncrSatSolver>(module, "NonIncrSatSolverParameter");
    define_interface_parameter<SatSolver>(module, "SatSolverParameter");
    define_interface_parameter<WClauseContainer>(module, "WClauseContainerParameter");
    define_interface_parameter<NonIncrMaxSatSolver>(module, "NonIncrMaxSatSolverParameter");
    define_interface_parameter<MaxSatSolver>(module, "MaxSatSolverParameter");
    define_interface_parameter<PbToCnfEncoder>(module, "PbToCnfEncoderParameter");
    define_interface_parameter<CnfToPbDecoder>(module, "CnfToPbDecoderParameter");
    define_interface_parameter<Propagator>(module, "PropagatorParameter");
    define_interface_parameter<Learner>(module, "LearnerParameter");
}
