#include "expressions/auxiliary_variables.hpp"

#include <atomic>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "expressions/bool_node.hpp"
#include "expressions/numbered_names.hpp"

namespace {

std::atomic<uint64_t> g_next_auxiliary{0};

constexpr uint64_t kLastNumber = std::numeric_limits<uint64_t>::max();

}  // namespace

uint64_t nextAuxiliaryNumber() { return nextAuxiliaryNumbers(1); }

uint64_t nextAuxiliaryNumbers(uint64_t count) {
    uint64_t number = g_next_auxiliary.load(std::memory_order_relaxed);
    do {
        if (kLastNumber - number < count) {
            throw std::runtime_error("No auxiliary variable name left (the counter is at its maximum)");
        }
    } while (!g_next_auxiliary.compare_exchange_weak(number, number + count, std::memory_order_relaxed));
    return number;
}

void noteVariableName(std::string_view name) {
    if (std::optional<uint64_t> const number = expressions_detail::anyNumberOfNumberedName(name))
        noteAuxiliaryNumber(*number);
}

void noteAuxiliaryNumber(uint64_t number) {
    if (number == kLastNumber) return;  // never given out
    uint64_t next = g_next_auxiliary.load(std::memory_order_relaxed);
    while (next <= number && !g_next_auxiliary.compare_exchange_weak(next, number + 1, std::memory_order_relaxed)) {
    }
}

std::shared_ptr<const Bool> defaultNewAux() { return Bool::create(expressions_detail::numberedName(nextAuxiliaryNumber())); }

namespace expressions_detail {

void setNextAuxiliaryNumber(uint64_t number) { g_next_auxiliary.store(number, std::memory_order_relaxed); }

std::shared_ptr<const Bool> drawAuxiliary(const NewAuxFn& new_aux_fn) {
    std::shared_ptr<const Bool> aux = new_aux_fn();
    if (!aux) throw std::runtime_error("The auxiliary variable generator returned no variable");
    return aux;
}

bool isDefaultGenerator(const NewAuxFn& new_aux_fn) {
    const auto* function = new_aux_fn.target<std::shared_ptr<const Bool> (*)()>();
    return function != nullptr && *function == &defaultNewAux;
}

}  // namespace expressions_detail
