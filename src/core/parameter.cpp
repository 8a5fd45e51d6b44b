/*
 * Implements the parameter kinds. Each one wraps its default in a Value at the variant index of
 * its kind, and checks a candidate by that index plus its own range or list of choices. Index 0
 * holds text for categorical parameters, 1 integers, 2 reals and 3 booleans; interfaces use
 * value_index_of_interface<T>. The explicit instantiations at the end emit InterfaceParameter's
 * members for each listed interface; their bodies exist only here, so other files can use only
 * those interface types.
 */
#include "korvanel/parameter.hpp"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "korvanel/cnf_to_pb_decoder.hpp"
#include "korvanel/maxsat_solver.hpp"
#include "korvanel/pb_to_cnf_encoder.hpp"
#include "korvanel/sat_solver.hpp"

namespace Korvanel {

Parameter::~Parameter() = default;

IntegerParameter::IntegerParameter(int64_t default_value, int64_t min_value, int64_t max_value)
    : default_(default_value), min_(min_value), max_(max_value) {}
IntegerParameter::~IntegerParameter() = default;

Value IntegerParameter::default_value() const { return Value(std::in_place_index<1>, default_); }

bool IntegerParameter::is_valid(Value value) const {
    const auto* number = std::get_if<1>(&value.variant());
    // Inclusive on both ends: with min 1 and max 10, both 1 and 10 pass while 11 fails. A value of
    // another kind, such as the real 5.0, fails because get_if returns null.
    return number != nullptr && min_ <= *number && *number <= max_;
}

RealParameter::RealParameter(double default_value, double min_value, double max_value)
    : default_(default_value), min_(min_value), max_(max_value) {}
RealParameter::~RealParameter() = default;

Value RealParameter::default_value() const { return Value(std::in_place_index<2>, default_); }

bool RealParameter::is_valid(Value value) const {
    const auto* number = std::get_if<2>(&value.variant());
    // Written so that NaN (all comparisons false) is never valid.
    return number != nullptr && *number >= min_ && *number <= max_;
}

BooleanParameter::BooleanParameter(bool default_value) : default_(default_value) {}
BooleanParameter::~BooleanParameter() = default;

Value BooleanParameter::default_value() const { return Value(std::in_place_index<3>, default_); }

// Only the kind is checked, so both true and false pass.
bool BooleanParameter::is_valid(Value value) const { return value.index() == 3; }

CategoricalParameter::CategoricalParameter(std::string default_value, std::vector<std::string> choices)
    : default_(std::move(default_value)), choices_(std::move(choices)) {}
CategoricalParameter::~CategoricalParameter() = default;

Value CategoricalParameter::default_value() const { return Value(std::in_place_index<0>, default_); }

bool CategoricalParameter::is_valid(Value value) const {
    const auto* text = std::get_if<0>(&value.variant());
    // An exact, case-sensitive text match: choices {"a","b"} accept "a" but reject "A".
    return text != nullptr && std::find(choices_.begin(), choices_.end(), *text) != choices_.end();
}

template <class T>
InterfaceParameter<T>::~InterfaceParameter() = default;

template <class T>
Value InterfaceParameter<T>::default_value() const {
    // Interface parameters offer no default, so callers have to supply a value.
    throw std::runtime_error("No default value for interfaces");
}

template <class T>
bool InterfaceParameter<T>::is_valid(Value value) const {
    // Only the variant index is compared; the object it holds is not inspected.
    return value.index() == value_index_of_interface<T>;
}

template class InterfaceParameter<SatSolver>;
template class InterfaceParameter<NonIncrSatSolver>;
template class InterfaceParameter<ClauseContainer>;
template class InterfaceParameter<MaxSatSolver>;
template class InterfaceParameter<NonIncrMaxSatSolver>;
template class InterfaceParameter<WClauseContainer>;
template class InterfaceParameter<PbToCnfEncoder>;
template class InterfaceParameter<CnfToPbDecoder>;
template class InterfaceParameter<Learner>;
template class InterfaceParameter<Propagator>;
template class InterfaceParameter<Plugin>;

}  // namespace Korvanel
