#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "korvanel/parameter.hpp"

namespace Korvanel {

// The settable parameters of a plug-in, by name. Stored parameters are copies,
// shared between copies of the space and never modified.
class ParameterSpace {
public:
    ParameterSpace() = default;
    // Adds a copy of every entry, in the map's iteration order.
    explicit ParameterSpace(
        const std::unordered_map<std::string, std::reference_wrapper<const Parameter>>& params);

    // Stores a copy of `parameter` as its kind (one of the four scalar kinds or
    // an InterfaceParameter); the first parameter added under a name wins.
    // Throws std::runtime_error for a kind it does not know.
    void add_parameter(const std::string& name, const Parameter& parameter);

    // Throws std::invalid_argument "Unknown parameter '<name>'".
    const Parameter& get_parameter(const std::string& name);

    std::vector<std::string> all_parameters();

private:
    std::unordered_map<std::string, std::shared_ptr<Parameter>> parameters_;
};

}  // namespace Korvanel
