#pragma once

// PbToCnfEncoder implemented in Python. The container is lent to the Python
// method as the caller's own object; the context travels with its ownership.

#include "python/trampolines/plugin_overrides.hpp"

#include <korvanel/korvanel.hpp>

#include <memory>
#include <utility>

class PbToCnfEncoderTrampoline final : public korvanel_python::PluginOverrides<Korvanel::PbToCnfEncoder> {
public:
    using PluginOverrides::PluginOverrides;

    std::unique_ptr<ContextState> encode(const Korvanel::PbConstraint &constraint,
                                         Korvanel::ClauseContainer &container,
                                         std::unique_ptr<ContextState> context) override {
        return korvanel_python::forward_required<std::unique_ptr<ContextState>>(
            python_self(), "encode", constraint, korvanel_python::borrowed(container), std::move(context));
    }
};
