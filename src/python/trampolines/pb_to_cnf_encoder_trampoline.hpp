#pragma once

// PbToCnfEncoder implemented in Python. The container is lent to the Python
// method as the caller's own object; the context travels with its ownership.

#include "python/trampolines/plugin_overrides.hpp"

#include <korvanel/korvanel.hpp>

#include <memory>
#include <utility>

namespace korvanel_python {

class PbToCnfEncoderTrampoline final : public PluginOverrides<Korvanel::PbToCnfEncoder> {
public:
    using PluginOverrides::PluginOverrides;

    std::unique_ptr<ContextState> encode(const Korvanel::PbConstraint &constraint,
                                         Korvanel::ClauseContainer &container,
                                         std::unique_ptr<ContextState> context) override {
        return forward_required<std::unique_ptr<ContextState>>(python_self(), operations::encode, constraint,
                                                               borrowed(container), std::move(context));
    }
};

}  // namespace korvanel_python

using korvanel_python::PbToCnfEncoderTrampoline;
