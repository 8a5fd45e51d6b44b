#pragma once

// Learner implemented in Python.

#include "python/trampolines/plugin_overrides.hpp"

#include <korvanel/korvanel.hpp>

#include <cstdint>
#include <vector>

class LearnerTrampoline final : public korvanel_python::PluginOverrides<Korvanel::Learner> {
public:
    using PluginOverrides::PluginOverrides;

    bool is_relevant(int32_t size) override {
        return korvanel_python::forward_required<bool>(python_self(), "is_relevant", size);
    }
    void learnt(const std::vector<int32_t> &clause) override {
        korvanel_python::forward_required<void>(python_self(), "learnt", clause);
    }
};
