#pragma once

#include <korvanel/cnf_to_pb_decoder.hpp>
#include <nanobind/nanobind.h>
#include <nanobind/stl/vector.h>
#include <nanobind/trampoline.h>

// The native part of a Python class derived from CnfToPbDecoder.
class CnfToPbDecoderTrampoline : public Korvanel::CnfToPbDecoder {
public:
    NB_TRAMPOLINE(Korvanel::CnfToPbDecoder);

    std::vector<Korvanel::PbConstraint> decode(Korvanel::ClauseContainer &container,
                                               const std::vector<int64_t> &target_lits) override {
        nanobind::detail::ticket nb_ticket(nb_trampoline, "decode", nanobind::detail::str_hash("decode"), true);
        nanobind::object result = nb_trampoline.base().attr(nb_ticket.key)(
            nanobind::cast(&container, nanobind::rv_policy::reference), target_lits);
        return nanobind::cast<std::vector<Korvanel::PbConstraint>>(result);
    }
};
