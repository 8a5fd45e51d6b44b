#include "expressions/auxiliary_variables.hpp"

#include <atomic>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "expressions/bool_node.hpp"

namespace {

std::atomic<uint64_t> g_next_auxiliary{0};

constexpr std::string_view kAuxiliaryPrefix = "aux_";
constexpr uint64_t kLastNumber = std::numeric_limits<uint64_t>::max();

// The number n of a name that auxiliaryName(n) writes, if any: decimal
// digits without a leading zero (so "aux_007" is no auxiliary's name) of a
// number the counter can give out.
std::optional<uint64_t> auxiliaryNumber(std::string_view name) {
    if (name.size() <= kAuxiliaryPrefix.size() || name.substr(0, kAuxiliaryPrefix.size()) != kAuxiliaryPrefix)
        return std::nullopt;
    std::string_view const digits = name.substr(kAuxiliaryPrefix.size());
    if (digits.size() > 1 && digits[0] == '0') return std::nullopt;
    uint64_t number = 0;
    for (char const c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        auto const digit = static_cast<uint64_t>(c - '0');
        if (number > (kLastNumber - digit) / 10) return std::nullopt;
        number = number * 10 + digit;
    }
    if (number == kLastNumber) return std::nullopt;
    return number;
}

}  // namespace

uint64_t nextAuxiliaryNumber() {
    uint64_t number = g_next_auxiliary.load(std::memory_order_relaxed);
    do {
        if (number == kLastNumber) {
            throw std::runtime_error("No auxiliary variable name left (the counter is at its maximum)");
        }
    } while (!g_next_auxiliary.compare_exchange_weak(number, number + 1, std::memory_order_relaxed));
    return number;
}

std::string auxiliaryName(uint64_t number) { return std::string(kAuxiliaryPrefix) + std::to_string(number); }

void noteVariableName(const std::string& name) {
    std::optional<uint64_t> const number = auxiliaryNumber(name);
    if (!number) return;
    uint64_t next = g_next_auxiliary.load(std::memory_order_relaxed);
    while (next <= *number &&
           !g_next_auxiliary.compare_exchange_weak(next, *number + 1, std::memory_order_relaxed)) {
    }
}

std::shared_ptr<const Bool> defaultNewAux() { return Bool::create(auxiliaryName(nextAuxiliaryNumber())); }

namespace expressions_detail {

void setNextAuxiliaryNumber(uint64_t number) { g_next_auxiliary.store(number, std::memory_order_relaxed); }

std::shared_ptr<const Bool> drawAuxiliary(const NewAuxFn& new_aux_fn) {
    std::shared_ptr<const Bool> aux = new_aux_fn();
    if (!aux) throw std::runtime_error("The auxiliary variable generator returned no variable");
    return aux;
}

}  // namespace expressions_detail
