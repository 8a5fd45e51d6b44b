#include "expressions/auxiliary_variables.hpp"

#include <atomic>
#include <iterator>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "expressions/bool_node.hpp"
#include "expressions/numbered_names.hpp"

namespace {

constexpr uint64_t kLastNumber = std::numeric_limits<uint64_t>::max();

// The counter, and the numbers at or above it that names of variables made
// by user code hold: runs [first, last] by first number, never adjacent.
struct AuxiliarySource {
    std::mutex mutex;
    // Written under the mutex; noting reads it without, to pass over names
    // drawn already.
    std::atomic<uint64_t> next{0};
    std::map<uint64_t, uint64_t> taken;
};

// Never destroyed: a thread may still draw while the process exits.
AuxiliarySource& source() {
    static AuxiliarySource* const instance = new AuxiliarySource;
    return *instance;
}

// The counter, moved past the run of taken numbers that starts at it;
// runs never touch, so the number it gives is free. Under the mutex.
uint64_t passTakenNumbers(AuxiliarySource& s) {
    const uint64_t number = s.next.load(std::memory_order_relaxed);
    const auto run = s.taken.begin();
    if (run == s.taken.end() || run->first != number) return number;
    const uint64_t next = run->second + 1;
    s.taken.erase(run);
    s.next.store(next, std::memory_order_relaxed);
    return next;
}

[[noreturn]] void refuseExhausted() {
    throw std::runtime_error("No auxiliary variable name left (the counter is at its maximum)");
}

}  // namespace

uint64_t nextAuxiliaryNumber() {
    AuxiliarySource& s = source();
    std::lock_guard<std::mutex> lock(s.mutex);
    const uint64_t number = passTakenNumbers(s);
    if (number == kLastNumber) refuseExhausted();
    s.next.store(number + 1, std::memory_order_relaxed);
    return number;
}

std::optional<uint64_t> nextAuxiliaryBlock(uint64_t count) {
    AuxiliarySource& s = source();
    std::lock_guard<std::mutex> lock(s.mutex);
    const uint64_t number = passTakenNumbers(s);
    if (!s.taken.empty() && s.taken.begin()->first - number < count) return std::nullopt;
    if (kLastNumber - number < count) refuseExhausted();
    s.next.store(number + count, std::memory_order_relaxed);
    return number;
}

void noteVariableName(std::string_view name) {
    if (std::optional<uint64_t> const number = expressions_detail::anyNumberOfNumberedName(name))
        noteAuxiliaryNumber(*number);
}

void noteAuxiliaryNumber(uint64_t number) {
    if (number == kLastNumber) return;  // never given out
    AuxiliarySource& s = source();
    // The counter only grows: a number below it stays below it.
    if (number < s.next.load(std::memory_order_relaxed)) return;
    std::lock_guard<std::mutex> lock(s.mutex);
    if (number < s.next.load(std::memory_order_relaxed)) return;
    std::map<uint64_t, uint64_t>& taken = s.taken;
    const auto after = taken.upper_bound(number);
    const bool joinsAfter = after != taken.end() && after->first == number + 1;
    if (after != taken.begin()) {
        const auto before = std::prev(after);
        if (before->second >= number) return;
        if (before->second + 1 == number) {
            before->second = joinsAfter ? after->second : number;
            if (joinsAfter) taken.erase(after);
            return;
        }
    }
    if (joinsAfter) {
        const uint64_t last = after->second;
        taken.emplace_hint(taken.erase(after), number, last);
        return;
    }
    taken.emplace_hint(after, number, number);
}

std::shared_ptr<const Bool> defaultNewAux() { return Bool::create(expressions_detail::numberedName(nextAuxiliaryNumber())); }

namespace expressions_detail {

void setNextAuxiliaryNumber(uint64_t number) {
    AuxiliarySource& s = source();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.next.store(number, std::memory_order_relaxed);
    while (!s.taken.empty() && s.taken.begin()->first < number) {
        const auto run = s.taken.begin();
        const uint64_t last = run->second;
        s.taken.erase(run);
        if (last >= number) {
            s.taken.emplace(number, last);
            break;
        }
    }
}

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
