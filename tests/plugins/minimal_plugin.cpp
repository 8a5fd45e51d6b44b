// A plug-in that implements only the required operations of one interface,
// chosen at build time. Compile definitions:
//   FIXTURE_INTERFACE      interface class name (e.g. SatSolver)
//   FIXTURE_NAME           implementation name
//   FIXTURE_ORIGIN         text returned by get("origin") (default: FIXTURE_NAME)
// and, for the broken variants:
//   FIXTURE_INTERFACE_NAME reported interface name (default "Korvanel::" FIXTURE_INTERFACE)
//   FIXTURE_VERSION        reported api_version (default 2)
//   FIXTURE_NULL_INTERFACE / FIXTURE_NULL_NAME   report a null text
//   FIXTURE_NO_CREATE / FIXTURE_NO_INFO          leave out an entry point
//   FIXTURE_THROWING_INFO  get_interface_info throws a runtime error
//   FIXTURE_NULL_CREATE    create returns a null pointer
#include <algorithm>
#include <stdexcept>

#include "core/literal.hpp"
#include "korvanel/korvanel.hpp"
#include "interface_stubs.hpp"

#define FIXTURE_STRINGIFY2(x) #x
#define FIXTURE_STRINGIFY(x) FIXTURE_STRINGIFY2(x)

#ifndef FIXTURE_INTERFACE_NAME
#define FIXTURE_INTERFACE_NAME "Korvanel::" FIXTURE_STRINGIFY(FIXTURE_INTERFACE)
#endif
#ifndef FIXTURE_VERSION
#define FIXTURE_VERSION 2
#endif
#ifndef FIXTURE_ORIGIN
#define FIXTURE_ORIGIN FIXTURE_NAME
#endif

namespace {

using namespace Korvanel;

// Answers get("origin"), so tests can tell equally named libraries apart.
template <class Base>
class WithOrigin : public Base {
public:
    Value get(const std::string& name) override {
        if (name == "origin") return Value(std::string(FIXTURE_ORIGIN));
        return Base::get(name);
    }
};

template <class T>
class Minimal;

template <>
class Minimal<Plugin> : public WithOrigin<Plugin> {};

template <class Base>
class MinimalContainer : public WithOrigin<Base> {
public:
    uint64_t max_var() const override { return maxVar_; }
    void set_minimum_var(uint64_t var) override { maxVar_ = std::max(maxVar_, var); }

protected:
    void note(const Clause& clause) {
        for (int64_t lit : clause) set_minimum_var(Korvanel::detail::magnitude(lit));
    }

private:
    uint64_t maxVar_ = 0;
};

template <class Base>
class MinimalClauses : public MinimalContainer<Base> {
public:
    void add_clause(const Clause& clause) override { this->note(clause); }
};

template <class Base>
using MinimalSatSolver = korvanel_test::UndecidedSat<MinimalClauses<Base>>;

template <>
class Minimal<ClauseContainer> : public MinimalClauses<ClauseContainer> {};
template <>
class Minimal<NonIncrSatSolver> : public MinimalSatSolver<NonIncrSatSolver> {};
template <>
class Minimal<SatSolver> : public MinimalSatSolver<SatSolver> {};

template <class Base>
class MinimalWeightedClauses : public MinimalContainer<Base> {
public:
    void add_clause(const Clause& clause, Weight) override { this->note(clause); }
};

template <class Base>
using MinimalMaxSatSolver = korvanel_test::UndecidedMaxSat<MinimalWeightedClauses<Base>>;

template <>
class Minimal<WClauseContainer> : public MinimalWeightedClauses<WClauseContainer> {};
template <>
class Minimal<NonIncrMaxSatSolver> : public MinimalMaxSatSolver<NonIncrMaxSatSolver> {};
template <>
class Minimal<MaxSatSolver> : public MinimalMaxSatSolver<MaxSatSolver> {};

template <>
class Minimal<Propagator> : public korvanel_test::QuietPropagator<WithOrigin<Propagator>> {};

template <>
class Minimal<Learner> : public WithOrigin<Learner> {
public:
    bool is_relevant(int32_t) override { return false; }
    void learnt(const std::vector<int32_t>&) override {}
};

template <>
class Minimal<PbToCnfEncoder> : public WithOrigin<PbToCnfEncoder> {
public:
    std::unique_ptr<ContextState> encode(const PbConstraint&, ClauseContainer&,
                                         std::unique_ptr<ContextState>) override {
        return nullptr;
    }
};

template <>
class Minimal<CnfToPbDecoder> : public WithOrigin<CnfToPbDecoder> {
public:
    std::vector<PbConstraint> decode(ClauseContainer&, const std::vector<int64_t>&) override { return {}; }
};

using Interface = Korvanel::FIXTURE_INTERFACE;

}  // namespace

#ifndef FIXTURE_NO_INFO
extern "C" Korvanel::InterfaceInfo get_interface_info() {
#ifdef FIXTURE_THROWING_INFO
    throw std::runtime_error("get_interface_info failed on purpose");
#endif
    Korvanel::InterfaceInfo info{};
    info.api_version = FIXTURE_VERSION;
#ifdef FIXTURE_NULL_INTERFACE
    info.interface_name = nullptr;
#else
    info.interface_name = FIXTURE_INTERFACE_NAME;
#endif
#ifdef FIXTURE_NULL_NAME
    info.implementation_name = nullptr;
#else
    info.implementation_name = FIXTURE_NAME;
#endif
    return info;
}
#endif

#ifndef FIXTURE_NO_CREATE
extern "C" void* create() {
#ifdef FIXTURE_NULL_CREATE
    return nullptr;
#else
    return static_cast<Interface*>(new Minimal<Interface>());
#endif
}
#endif
