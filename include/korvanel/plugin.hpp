#pragma once

#include <string>
#include <utility>
#include <vector>

#include "korvanel/parameter_space.hpp"
#include "korvanel/value.hpp"

namespace Korvanel {

// The base of every plug-in interface. Settings are named attributes read and
// written through set and get.
class Plugin {
public:
    virtual ~Plugin();

    // Default: an empty space.
    virtual ParameterSpace get_parameter_space();
    // Default: an empty list.
    virtual std::vector<std::pair<std::string, std::string>> list_attributes() const;
    // Default: throws std::invalid_argument "Invalid name <name>".
    virtual void set(const std::string& name, const Value& value);
    // Default: throws std::invalid_argument "Invalid name <name>".
    virtual Value get(const std::string& name);
};

}  // namespace Korvanel
