// A Plugin that records every setting it receives, for the Python tests.
//   set(name, value): stores the value; names starting with "reject" are refused
//   get("calls"):     [[name, alternative index], ...] in the order of the set calls
//   get("live"):      the number of instances of this library alive now
//   get(name):        the value stored under name
// Its parameter space holds one parameter of every kind.
#include <atomic>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "korvanel/korvanel.hpp"

namespace {

using namespace Korvanel;

std::atomic<int64_t> liveInstances{0};

class SettingsRecorder : public Plugin {
public:
    SettingsRecorder() { ++liveInstances; }
    ~SettingsRecorder() override { --liveInstances; }

    ParameterSpace get_parameter_space() override {
        ParameterSpace space;
        space.add_parameter("level", IntegerParameter(3, 0, 10));
        space.add_parameter("ratio", RealParameter(0.5, 0.0, 1.0));
        space.add_parameter("verbose", BooleanParameter(false));
        space.add_parameter("mode", CategoricalParameter("fast", {"fast", "slow"}));
        space.add_parameter("container", InterfaceParameter<ClauseContainer>());
        space.add_parameter("plugin", InterfaceParameter<Plugin>());
        return space;
    }

    std::vector<std::pair<std::string, std::string>> list_attributes() const override {
        std::vector<std::pair<std::string, std::string>> attributes;
        for (const auto& [name, value] : values_) attributes.emplace_back(name, std::to_string(value.index()));
        return attributes;
    }

    void set(const std::string& name, const Value& value) override {
        if (name.rfind("reject", 0) == 0) throw std::invalid_argument("Rejected setting " + name);
        calls_.emplace_back(name, static_cast<int64_t>(value.index()));
        values_[name] = value;
    }

    Value get(const std::string& name) override {
        if (name == "live") return Value(liveInstances.load());
        if (name == "calls") {
            std::vector<Value> calls;
            for (const auto& [key, index] : calls_) calls.emplace_back(std::vector<Value>{Value(key), Value(index)});
            return Value(std::move(calls));
        }
        auto found = values_.find(name);
        if (found == values_.end()) return Plugin::get(name);
        return found->second;
    }

private:
    std::vector<std::pair<std::string, int64_t>> calls_;
    std::map<std::string, Value> values_;
};

}  // namespace

extern "C" Korvanel::InterfaceInfo get_interface_info() {
    return Korvanel::InterfaceInfo{2, "Korvanel::Plugin", "settings_recorder"};
}

extern "C" void* create() { return static_cast<Korvanel::Plugin*>(new SettingsRecorder()); }
