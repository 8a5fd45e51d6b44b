#pragma once

#include <korvanel/learner.hpp>
#include <nanobind/nanobind.h>
#include <nanobind/stl/vector.h>
#include <nanobind/trampoline.h>

// The native part of a Python class derived from Learner.
class LearnerTrampoline : public Korvanel::Learner {
public:
    NB_TRAMPOLINE(Korvanel::Learner);

    bool is_relevant(int32_t size) override { NB_OVERRIDE_PURE(is_relevant, size); }
    void learnt(const std::vector<int32_t> &clause) override { NB_OVERRIDE_PURE(learnt, clause); }
};
