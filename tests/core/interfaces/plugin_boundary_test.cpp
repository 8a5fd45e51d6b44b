// Exceptions and parameter kinds made inside a separately built plug-in must be
// recognised by type in the process: the core library holds the only copy of
// their type info.
#include <cxxabi.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "korvanel/korvanel.hpp"

namespace {

using Korvanel::SatSolver;

struct LibraryCloser {
    void operator()(void* handle) const { dlclose(handle); }
};

class PluginBoundary : public ::testing::Test {
protected:
    void SetUp() override {
        // The same flags a plug-in registry uses: lazy binding, local symbols.
        library_.reset(dlopen(KORVANEL_FIXTURE_PLUGIN, RTLD_LAZY | RTLD_LOCAL));
        ASSERT_NE(library_, nullptr) << dlerror();
        auto info = reinterpret_cast<Korvanel::InterfaceInfo (*)()>(dlsym(library_.get(), "get_interface_info"));
        auto make = reinterpret_cast<void* (*)()>(dlsym(library_.get(), "create"));
        ASSERT_NE(info, nullptr);
        ASSERT_NE(make, nullptr);
        ASSERT_EQ(info().api_version, 2);
        ASSERT_EQ(std::string(info().interface_name), "Korvanel::SatSolver");
        solver_.reset(static_cast<SatSolver*>(make()));
    }
    void TearDown() override { solver_.reset(); }

    std::unique_ptr<void, LibraryCloser> library_;
    std::unique_ptr<SatSolver> solver_;
};

// Catches by type and also checks that the thrower used this process's one
// type info object (name comparison alone would hide a duplicate).
template <class Exception, class Call>
std::string caught_message(Call&& call) {
    try {
        call();
    } catch (const Exception& error) {
        if (abi::__cxa_current_exception_type() != &typeid(Exception)) return "<duplicate type info>";
        return error.what();
    } catch (...) {
        return "<caught as another type>";
    }
    return "<nothing thrown>";
}

TEST_F(PluginBoundary, ExceptionsFromThePluginAreCaughtByType) {
    EXPECT_EQ(caught_message<Korvanel::UnsupportedMethodException>([&] { solver_->interrupt(); }),
              "Not implemented (interrupt)");
    EXPECT_EQ(caught_message<Korvanel::NotSolvedException>([&] { solver_->solve({}, {}); }),
              "fixture never solves");
    EXPECT_EQ(caught_message<Korvanel::UnsatisfiableException>([&] { solver_->model(); }),
              "fixture has no model");
}

TEST_F(PluginBoundary, DefaultsKeptByThePluginThrowTheCoreException) {
    EXPECT_EQ(caught_message<Korvanel::UnsupportedMethodException>([&] { solver_->connect_learner(nullptr); }),
              "Not implemented (connect_learner)");
    EXPECT_EQ(caught_message<std::invalid_argument>([&] { solver_->set("seed", Korvanel::Value(int64_t{1})); }),
              "Invalid name seed");
}

TEST_F(PluginBoundary, ParameterKindsBuiltByThePluginAreRecognised) {
    Korvanel::ParameterSpace space = solver_->get_parameter_space();
    EXPECT_NE(dynamic_cast<const Korvanel::IntegerParameter*>(&space.get_parameter("seed")), nullptr);
    const auto& propagator = space.get_parameter("propagator");
    EXPECT_NE(dynamic_cast<const Korvanel::InterfaceParameter<Korvanel::Propagator>*>(&propagator), nullptr);
    EXPECT_TRUE(propagator.is_valid(Korvanel::Value(std::shared_ptr<Korvanel::Propagator>())));
}

}  // namespace
