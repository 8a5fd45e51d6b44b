/*
 * Binds the two pseudo-Boolean conversion interfaces, PbToCnfEncoder and CnfToPbDecoder, as Plugin
 * subclasses with trampolines so Python can implement them. Encoding is incremental: each call to
 * encode may return a ContextState, and the caller passes that object back as the context of the
 * next call. The caller passes None (the default) when there is no earlier state.
 */
#include "python/interfaces/interface_classes.hpp"

#include "python/plugin_factories.hpp"
#include "python/trampolines/cnf_to_pb_decoder_trampoline.hpp"
#include "python/trampolines/pb_to_cnf_encoder_trampoline.hpp"

#include <korvanel/korvanel.hpp>
#include <nanobind/stl/optional.h>
#include <nanobind/stl/unique_ptr.h>
#include <nanobind/stl/vector.h>

#include <memory>
#include <optional>
#include <utility>

namespace nb = nanobind;
using namespace nb::literals;

namespace {

using Korvanel::PbToCnfEncoder;

// The encoder's next context, owned by a new Python object, or None.
nb::typed<nb::object, std::optional<PbToCnfEncoder::ContextState>> encode(
    PbToCnfEncoder &encoder, const Korvanel::PbConstraint &constraint, Korvanel::ClauseContainer &container,
    std::unique_ptr<PbToCnfEncoder::ContextState> context) {
    // The unique_ptr argument moves ownership out of the Python object passed as context. That
    // object cannot be passed again afterwards, so only the newly returned state carries on.
    return nb::cast(encoder.encode(constraint, container, std::move(context)));
}

}  // namespace

void define_pb_to_cnf_encoder_class(nb::module_ &module) {
    using E = Korvanel::PbToCnfEncoder;
    nb::class_<E, Korvanel::Plugin, PbToCnfEncoderTrampoline> cls(module, "PbToCnfEncoder");
    // ContextState is nested under the encoder and has no constructor or methods, so Python can
    // only hold, and give back, what encode produced.
    nb::class_<E::ContextState>(cls, "ContextState",
                                "Opaque type for storing arbitrary context for incremental encoders.");
    korvanel_python::def_plugin_factories<E>(cls);
    cls.def(nb::init<>())
        .def("encode", &encode, "constraint"_a, "container"_a, "context"_a.none().noconvert() = nb::none(),
             "Encode the PB constraint to the specified container.");
}

void define_cnf_to_pb_decoder_class(nb::module_ &module) {
    using D = Korvanel::CnfToPbDecoder;
    nb::class_<D, Korvanel::Plugin, CnfToPbDecoderTrampoline> cls(module, "CnfToPbDecoder");
    korvanel_python::def_plugin_factories<D>(cls);
    cls.def(nb::init<>())
        .def("decode", &D::decode, "container"_a, "target_lits"_a, "Decode PB constraints from a CNF formula.");
}
