#include "python/trampolines/lent_container.hpp"

#include "python/trampolines/plugin_forwarders.hpp"

#include <memory>
#include <typeinfo>
#include <utility>

namespace nb = nanobind;

namespace korvanel_python {

namespace detail {

class LentForwarder final : public ClauseContainerForwarder<Korvanel::ClauseContainer> {
public:
    using ClauseContainerForwarder::ClauseContainerForwarder;
};

}  // namespace detail

namespace {

// The Python class registered for the object's exact class, if there is one.
nb::handle registered_class(const Korvanel::ClauseContainer &container) noexcept {
    return NB_CALL(nb_type_lookup)(NB_CTX, &typeid(container));
}

}  // namespace

LentContainer::LentContainer(Korvanel::ClauseContainer &container) {
    nb::object existing = nb::find(container);
    if (existing.is_valid() && nb::inst_ready(existing)) {
        python_ = std::move(existing);
        return;
    }
    // Made for the call. Not by address: a suspended object of an earlier call
    // may still be registered there.
    made_here_ = true;
    if (nb::handle registered = registered_class(container)) {
        python_ = nb::inst_reference(registered, dynamic_cast<void *>(&container));
        return;
    }
    auto forwarder = std::make_unique<detail::LentForwarder>(container);
    python_ = nb::inst_take_ownership(nb::type<Korvanel::ClauseContainer>(),
                                      static_cast<Korvanel::ClauseContainer *>(forwarder.get()));
    forwarder_ = forwarder.release();
}

LentContainer::LentContainer(LentContainer &&other) noexcept
    : python_(std::move(other.python_)),
      forwarder_(std::exchange(other.forwarder_, nullptr)),
      made_here_(std::exchange(other.made_here_, false)) {}

LentContainer::~LentContainer() {
    if (!made_here_ || !python_.is_valid()) return;
    if (forwarder_) forwarder_->detach();
    // Kept by Python: no use reaches the container any more (a forwarder is
    // still deleted with its Python object).
    if (Py_REFCNT(python_.ptr()) > 1) nb::inst_set_state(python_, false, forwarder_ != nullptr);
}

}  // namespace korvanel_python
