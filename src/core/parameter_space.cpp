/*
 * Keeps named copies of parameters. Each one added is copied into a shared_ptr of the first
 * matching kind, found by dynamic_cast in a fixed order, so the space owns its parameters and no
 * longer depends on the caller's objects. Lookups go by name, and an unknown name throws
 * std::invalid_argument. all_parameters returns the names in the container's own iteration order.
 */
#include "korvanel/parameter_space.hpp"

#include <stdexcept>

#include "korvanel/cnf_to_pb_decoder.hpp"
#include "korvanel/maxsat_solver.hpp"
#include "korvanel/pb_to_cnf_encoder.hpp"
#include "korvanel/sat_solver.hpp"

namespace Korvanel {
namespace {

// Copies `parameter` as K if it is (or derives from) K.
template <class K>
bool copy_as(const Parameter& parameter, std::shared_ptr<Parameter>& copy) {
    // A pointer dynamic_cast yields null on a mismatch instead of throwing, so the chain simply
    // falls through.
    if (const auto* kind = dynamic_cast<const K*>(&parameter)) {
        // The copy is made as K, so an object of a type derived from K is sliced down to K.
        copy = std::make_shared<K>(*kind);
        return true;
    }
    return false;
}

// The stored copy of `parameter`, as the first kind it matches in a fixed order.
std::shared_ptr<Parameter> copy_parameter(const Parameter& parameter) {
    std::shared_ptr<Parameter> copy;
    // The || chain stops at the first match, so order matters only for a type that derives from
    // more than one listed kind.
    copy_as<CategoricalParameter>(parameter, copy) || copy_as<IntegerParameter>(parameter, copy) ||
        copy_as<RealParameter>(parameter, copy) || copy_as<BooleanParameter>(parameter, copy) ||
        copy_as<InterfaceParameter<Plugin>>(parameter, copy) ||
        copy_as<InterfaceParameter<ClauseContainer>>(parameter, copy) ||
        copy_as<InterfaceParameter<NonIncrSatSolver>>(parameter, copy) ||
        copy_as<InterfaceParameter<SatSolver>>(parameter, copy) ||
        copy_as<InterfaceParameter<WClauseContainer>>(parameter, copy) ||
        copy_as<InterfaceParameter<NonIncrMaxSatSolver>>(parameter, copy) ||
        copy_as<InterfaceParameter<MaxSatSolver>>(parameter, copy) ||
        copy_as<InterfaceParameter<PbToCnfEncoder>>(parameter, copy) ||
        copy_as<InterfaceParameter<CnfToPbDecoder>>(parameter, copy) ||
        copy_as<InterfaceParameter<Propagator>>(parameter, copy) ||
        copy_as<InterfaceParameter<Learner>>(parameter, copy);
    // This is reached, for example, by an InterfaceParameter of an interface missing from the
    // list.
    if (!copy) throw std::runtime_error("Unknown Parameter type in visit");
    return copy;
}

}  // namespace

ParameterSpace::ParameterSpace(
    const std::unordered_map<std::string, std::reference_wrapper<const Parameter>>& params) {
    for (const auto& [name, parameter] : params) add_parameter(name, parameter.get());
}

void ParameterSpace::add_parameter(const std::string& name, const Parameter& parameter) {
    auto copy = copy_parameter(parameter);
    // try_emplace leaves an existing entry in place: adding a name twice keeps the first
    // parameter, with no error.
    parameters_.try_emplace(name, std::move(copy));
}

const Parameter& ParameterSpace::get_parameter(const std::string& name) {
    const auto found = parameters_.find(name);
    if (found == parameters_.end()) throw std::invalid_argument("Unknown parameter '" + name + "'");
    // The reference points into the copy that the map's shared_ptr owns, and lasts as long as that
    // entry.
    return *found->second;
}

std::vector<std::string> ParameterSpace::all_parameters() {
    std::vector<std::string> names;
    names.reserve(parameters_.size());
    for (const auto& entry : parameters_) names.push_back(entry.first);
    return names;
}

}  // namespace Korvanel
