#include "core/files/literal_checker.hpp"

#include <algorithm>
#include <stdexcept>

namespace Korvanel::dimacs::detail {

namespace {

// Variables below this bound are stamped in the direct table (4 bytes each).
constexpr std::uint64_t kDirectLimit = std::uint64_t{1} << 24;

}  // namespace

void LiteralChecker::expect(std::uint64_t largestVariable) {
    const std::uint64_t wanted = std::min(largestVariable, kDirectLimit - 1) + 1;
    if (wanted > stamps_.size()) stamps_.resize(wanted, 0);
}

std::uint32_t& LiteralChecker::slotFor(std::uint64_t variable) {
    if (variable < kDirectLimit) {
        const std::uint64_t grown = std::max<std::uint64_t>(stamps_.size() * 2, variable + 1);
        stamps_.resize(std::min(grown, kDirectLimit), 0);
        return stamps_[variable];
    }
    return farStamps_[variable];
}

void LiteralChecker::reject(bool repeated) {
    throw std::runtime_error(repeated ? "Repeated literal found" : "Opposite lits found");
}

void LiteralChecker::restart() {
    std::fill(stamps_.begin(), stamps_.end(), 0);
    farStamps_.clear();
    clause_ = 1;
}

}  // namespace Korvanel::dimacs::detail
