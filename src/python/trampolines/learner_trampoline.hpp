/*
 * Lets a Python subclass serve as a Learner: both operations go to the Python methods of the same
 * names and, having no native default, raise the binding layer's pure-virtual error when the class
 * lacks one.
 */
#pragma once

// Learner implemented in Python.

#include "python/trampolines/plugin_overrides.hpp"

#include <korvanel/korvanel.hpp>

#include <cstdint>
#include <vector>

namespace korvanel_python {

class LearnerTrampoline final : public PluginOverrides<Korvanel::Learner> {
public:
    using PluginOverrides::PluginOverrides;

    bool is_relevant(int32_t size) override {
        return forward_required<bool>(python_self(), operations::is_relevant, size);
    }
    void learnt(const std::vector<int32_t> &clause) override {
        forward_required<void>(python_self(), operations::learnt, clause);
    }
};

}  // namespace korvanel_python

using korvanel_python::LearnerTrampoline;
