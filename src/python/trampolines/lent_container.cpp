#include "python/trampolines/lent_container.hpp"

#include "python/trampolines/lent_formula.hpp"
#include "python/trampolines/lent_target.hpp"
#include "python/trampolines/plugin_forwarders.hpp"
#include "python/trampolines/retired_object.hpp"

#include <memory>
#include <typeinfo>
#include <utility>

namespace nb = nanobind;

namespace korvanel_python {

namespace detail {

class LentForwarder final
    : public ClauseContainerForwarder<Korvanel::ClauseContainer, LentTarget<Korvanel::ClauseContainer>> {
public:
    using ClauseContainerForwarder::ClauseContainerForwarder;
};

}  // namespace detail

namespace {

// Gives the forwarder to a new Python object of the class bound to `Shown`.
template <class Shown, class Forwarder>
Forwarder *owned_by_new_object(std::unique_ptr<Forwarder> forwarder, nb::object &python) {
    python = nb::inst_take_ownership(nb::type<Shown>(), static_cast<Shown *>(forwarder.get()));
    return forwarder.release();
}

}  // namespace

LentContainer::LentContainer(Korvanel::ClauseContainer &container) {
    // Not a retired object: a forwarder kept by native code may be lent again.
    nb::object existing = nb::find(container);
    if (existing.is_valid() && nb::inst_ready(existing)) {
        python_ = std::move(existing);
        return;
    }
    if (typeid(container) == typeid(Korvanel::CnfFormula))
        forwarder_ = owned_by_new_object<Korvanel::CnfFormula>(
            std::make_unique<LentFormula>(static_cast<Korvanel::CnfFormula &>(container)), python_);
    else
        forwarder_ = owned_by_new_object<Korvanel::ClauseContainer>(
            std::make_unique<detail::LentForwarder>(container), python_);
}

LentContainer::LentContainer(LentContainer &&other) noexcept
    : python_(std::move(other.python_)), forwarder_(std::exchange(other.forwarder_, nullptr)) {}

LentContainer::~LentContainer() {
    if (!python_.is_valid() || std::holds_alternative<std::nullptr_t>(forwarder_)) return;
    auto end = [this](auto &target) {
        target.detach();
        // Kept by Python or by native code: the object stays, out of use from
        // now on, also for Python code that runs during the wait below.
        if (Py_REFCNT(python_.ptr()) > 1) retire(python_);
        // Waits for operations that other threads run through it, with the
        // interpreter lock released meanwhile: the caller of the Python method
        // holds nothing that another thread could change by then (its result
        // is converted already, its other arguments are objects of its own).
        target.await_detached();
    };
    if (auto *formula = std::get_if<LentFormula *>(&forwarder_))
        end((*formula)->reach());
    else
        end(std::get<detail::LentForwarder *>(forwarder_)->reach());
}

}  // namespace korvanel_python
