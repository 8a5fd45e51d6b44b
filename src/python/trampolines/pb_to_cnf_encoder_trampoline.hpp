#pragma once

#include <korvanel/pb_to_cnf_encoder.hpp>
#include <nanobind/nanobind.h>
#include <nanobind/stl/unique_ptr.h>
#include <nanobind/trampoline.h>

#include <memory>

// The native part of a Python class derived from PbToCnfEncoder.
class PbToCnfEncoderTrampoline : public Korvanel::PbToCnfEncoder {
public:
    NB_TRAMPOLINE(Korvanel::PbToCnfEncoder);

    std::unique_ptr<ContextState> encode(const Korvanel::PbConstraint &constraint,
                                         Korvanel::ClauseContainer &container,
                                         std::unique_ptr<ContextState> context) override {
        nanobind::detail::ticket nb_ticket(nb_trampoline, "encode", nanobind::detail::str_hash("encode"), true);
        nanobind::object result = nb_trampoline.base().attr(nb_ticket.key)(
            constraint, nanobind::cast(&container, nanobind::rv_policy::reference), std::move(context));
        return nanobind::cast<std::unique_ptr<ContextState>>(result);
    }
};
