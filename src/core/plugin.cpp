/*
 * Gives Plugin its defaults: an empty parameter space, an empty attribute list, and set and get
 * that reject every name with std::invalid_argument.
 */
#include "korvanel/plugin.hpp"

#include <stdexcept>

namespace Korvanel {

Plugin::~Plugin() = default;

ParameterSpace Plugin::get_parameter_space() { return ParameterSpace(); }

std::vector<std::pair<std::string, std::string>> Plugin::list_attributes() const { return {}; }

// The value is ignored; only the name reaches the message.
void Plugin::set(const std::string& name, const Value& /*value*/) {
    throw std::invalid_argument("Invalid name " + name);
}

Value Plugin::get(const std::string& name) { throw std::invalid_argument("Invalid name " + name); }

}  // namespace Korvanel
