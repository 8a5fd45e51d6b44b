#pragma once

// CnfToPbDecoder implemented in Python; the container is lent to the Python
// method as the caller's own object.

#include "python/trampolines/plugin_overrides.hpp"

#include <korvanel/korvanel.hpp>

#include <cstdint>
#include <vector>

namespace korvanel_python {

class CnfToPbDecoderTrampoline final : public PluginOverrides<Korvanel::CnfToPbDecoder> {
public:
    using PluginOverrides::PluginOverrides;

    std::vector<Korvanel::PbConstraint> decode(Korvanel::ClauseContainer &container,
                                               const std::vector<int64_t> &target_lits) override {
        return forward_required<std::vector<Korvanel::PbConstraint>>(python_self(), operations::decode,
                                                                     borrowed(container), target_lits);
    }
};

}  // namespace korvanel_python

using korvanel_python::CnfToPbDecoderTrampoline;
