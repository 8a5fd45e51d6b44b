#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "korvanel/value.hpp"

namespace Korvanel {

// An immutable description of one plug-in setting; its name is the key under
// which a ParameterSpace holds it.
class Parameter {
public:
    virtual ~Parameter();
    virtual Value default_value() const = 0;
    virtual bool is_valid(Value value) const = 0;

protected:
    Parameter() = default;
    Parameter(const Parameter&) = default;
    Parameter(Parameter&&) = default;
    Parameter& operator=(const Parameter&) = default;
    Parameter& operator=(Parameter&&) = default;
};

// A signed 64-bit integer within [min_value, max_value].
class IntegerParameter : public Parameter {
public:
    IntegerParameter(int64_t default_value, int64_t min_value, int64_t max_value);
    IntegerParameter(const IntegerParameter&) = default;
    IntegerParameter(IntegerParameter&&) = default;
    ~IntegerParameter() override;

    Value default_value() const override;
    bool is_valid(Value value) const override;
    int64_t min_value() const { return min_; }
    int64_t max_value() const { return max_; }

private:
    int64_t default_;
    int64_t min_;
    int64_t max_;
};

// A double within [min_value, max_value]; NaN is never valid.
class RealParameter : public Parameter {
public:
    RealParameter(double default_value, double min_value, double max_value);
    RealParameter(const RealParameter&) = default;
    RealParameter(RealParameter&&) = default;
    ~RealParameter() override;

    Value default_value() const override;
    bool is_valid(Value value) const override;
    double min_value() const { return min_; }
    double max_value() const { return max_; }

private:
    double default_;
    double min_;
    double max_;
};

// A bool.
class BooleanParameter : public Parameter {
public:
    explicit BooleanParameter(bool default_value);
    BooleanParameter(const BooleanParameter&) = default;
    BooleanParameter(BooleanParameter&&) = default;
    ~BooleanParameter() override;

    Value default_value() const override;
    bool is_valid(Value value) const override;

private:
    bool default_;
};

// A string equal to one of the choices.
class CategoricalParameter : public Parameter {
public:
    CategoricalParameter(std::string default_value, std::vector<std::string> choices);
    CategoricalParameter(const CategoricalParameter&) = default;
    CategoricalParameter(CategoricalParameter&&) = default;
    ~CategoricalParameter() override;

    Value default_value() const override;
    bool is_valid(Value value) const override;
    std::vector<std::string> choices() const { return choices_; }

private:
    std::string default_;
    std::vector<std::string> choices_;
};

// A plug-in object of exactly interface T (the Value alternative of T).
// Instantiated for the eleven interfaces in the core library.
template <class T>
class InterfaceParameter : public Parameter {
public:
    InterfaceParameter() = default;
    InterfaceParameter(const InterfaceParameter&) = default;
    InterfaceParameter(InterfaceParameter&&) = default;
    ~InterfaceParameter() override;

    // Always throws std::runtime_error: an interface setting has no default.
    Value default_value() const override;
    bool is_valid(Value value) const override;
};

extern template class InterfaceParameter<SatSolver>;
extern template class InterfaceParameter<NonIncrSatSolver>;
extern template class InterfaceParameter<ClauseContainer>;
extern template class InterfaceParameter<MaxSatSolver>;
extern template class InterfaceParameter<NonIncrMaxSatSolver>;
extern template class InterfaceParameter<WClauseContainer>;
extern template class InterfaceParameter<PbToCnfEncoder>;
extern template class InterfaceParameter<CnfToPbDecoder>;
extern template class InterfaceParameter<Learner>;
extern template class InterfaceParameter<Propagator>;
extern template class InterfaceParameter<Plugin>;

}  // namespace Korvanel
