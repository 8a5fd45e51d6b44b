#include "expressions/auxiliary_variables.hpp"

#include <atomic>
#include <stdexcept>

#include "expressions/bool_node.hpp"

namespace {
std::atomic<uint64_t> g_next_auxiliary{0};
}

uint64_t nextAuxiliaryNumber() { return g_next_auxiliary.fetch_add(1, std::memory_order_relaxed); }

std::string auxiliaryName(uint64_t number) { return "aux_" + std::to_string(number); }

std::shared_ptr<const Bool> defaultNewAux() { return Bool::create(auxiliaryName(nextAuxiliaryNumber())); }

namespace expressions_detail {

std::shared_ptr<const Bool> drawAuxiliary(const NewAuxFn& new_aux_fn) {
    std::shared_ptr<const Bool> aux = new_aux_fn();
    if (!aux) throw std::runtime_error("The auxiliary variable generator returned no variable");
    return aux;
}

}  // namespace expressions_detail
