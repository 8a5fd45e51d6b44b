// A minimal SAT solver plug-in built only against the public headers. It keeps
// the interface defaults and throws the interface exceptions from its own code,
// so a test can catch them by type across the library boundary.
#include <korvanel/korvanel.hpp>

namespace {

class FixtureSolver final : public Korvanel::SatSolver {
public:
    uint64_t max_var() const override { return max_var_; }
    void set_minimum_var(uint64_t var) override { max_var_ = var > max_var_ ? var : max_var_; }
    void add_clause(const Korvanel::Clause&) override {}
    std::optional<bool> solve(const std::vector<int64_t>&, const Korvanel::SolvingBudget&) override {
        throw Korvanel::NotSolvedException("fixture never solves");
    }
    std::vector<int64_t> model() override { throw Korvanel::UnsatisfiableException("fixture has no model"); }
    void interrupt() override { throw Korvanel::UnsupportedMethodException("Not implemented (interrupt)"); }

    Korvanel::ParameterSpace get_parameter_space() override {
        Korvanel::ParameterSpace space;
        space.add_parameter("seed", Korvanel::IntegerParameter(0, 0, 100));
        space.add_parameter("propagator", Korvanel::InterfaceParameter<Korvanel::Propagator>());
        return space;
    }

private:
    uint64_t max_var_ = 0;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) Korvanel::InterfaceInfo get_interface_info() {
    return {2, "Korvanel::SatSolver", "fixture_solver"};
}

extern "C" __attribute__((visibility("default"))) void* create() {
    return static_cast<Korvanel::SatSolver*>(new FixtureSolver());
}
