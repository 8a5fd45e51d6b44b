// A PbToCnfEncoder with incremental state, for the Python tests. Each encode
// adds the clause of the constraint's literals to the container and returns a
// state that counts the calls made with it.
//   get("received"):    the count of the state the last call received (-1: none)
//   get("live_states"): the number of states of this library alive now
#include <atomic>
#include <memory>
#include <string>

#include "korvanel/korvanel.hpp"

namespace {

using namespace Korvanel;

std::atomic<int64_t> liveStates{0};

class CountingState : public PbToCnfEncoder::ContextState {
public:
    explicit CountingState(int64_t count) : count(count) { ++liveStates; }
    ~CountingState() override { --liveStates; }
    int64_t count;
};

class StatefulEncoder : public PbToCnfEncoder {
public:
    std::unique_ptr<ContextState> encode(const PbConstraint& constraint, ClauseContainer& container,
                                         std::unique_ptr<ContextState> context) override {
        container.add_clause(constraint.lits);
        auto* state = dynamic_cast<CountingState*>(context.get());
        received_ = state ? state->count : -1;
        return std::make_unique<CountingState>(received_ + 1);
    }

    Value get(const std::string& name) override {
        if (name == "received") return Value(received_);
        if (name == "live_states") return Value(liveStates.load());
        return PbToCnfEncoder::get(name);
    }

private:
    int64_t received_ = -1;
};

}  // namespace

extern "C" Korvanel::InterfaceInfo get_interface_info() {
    return Korvanel::InterfaceInfo{2, "Korvanel::PbToCnfEncoder", "stateful_encoder"};
}

extern "C" void* create() { return static_cast<Korvanel::PbToCnfEncoder*>(new StatefulEncoder()); }
