#pragma once

// CnfToPbDecoder implemented in Python; the container is lent to the Python
// method as the caller's own object.

#include "python/trampolines/plugin_overrides.hpp"

#include <korvanel/korvanel.hpp>

#include <cstdint>
#include <vector>

class CnfToPbDecoderTrampoline final : public korvanel_python::PluginOverrides<Korvanel::CnfToPbDecoder> {
public:
    using PluginOverrides::PluginOverrides;

    std::vector<Korvanel::PbConstraint> decode(Korvanel::ClauseContainer &container,
                                               const std::vector<int64_t> &target_lits) override {
        return korvanel_python::forward_required<std::vector<Korvanel::PbConstraint>>(
            python_self(), "decode", korvanel_python::borrowed(container), target_lits);
    }
};
