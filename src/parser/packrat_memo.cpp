/*
 * Stores each memoised rule's outcome per text offset. The first record at an offset appends a
 * block of rules_ slots and notes its number in blocks_, so offsets where nothing ran cost one
 * word. lookup never allocates, while both record calls go through slot, which may. The same
 * object carries the parse pass and a stack guard keeping 256 KiB in reserve.
 */
#include "parser/packrat_memo.hpp"

#include <limits>
#include <stdexcept>

namespace parser {

namespace {
// Stack left for the conversion and for the frames between two checks.
constexpr std::size_t kStackReserve = 256 * 1024;
constexpr std::uint32_t kUnknown = 0;
constexpr std::uint32_t kFailed = 1;
constexpr std::uint32_t kMatched = 2;  // plus the end offset

std::size_t checkedLength(const std::string& text) {
    // Keeps end + kMatched within 32 bits: the size, and so any end, is at most max - 3.
    if (text.size() >= std::numeric_limits<std::uint32_t>::max() - kMatched)
        throw std::runtime_error("Expression text is too long");
    return text.size();
}
}  // namespace

PackratMemo::PackratMemo(const std::string& text, unsigned rules)
    : begin_(text.begin()), rules_(rules), guard_(kStackReserve), blocks_(checkedLength(text) + 1, 0) {}

PackratMemo::Outcome PackratMemo::lookup(unsigned rule, std::size_t offset) const {
    Outcome outcome;
    std::uint32_t const block = blocks_[offset];
    // With no block at this offset, every rule there is unknown.
    if (block == 0) return outcome;
    std::uint32_t const value = slots_[(block - 1) * std::size_t{rules_} + rule];
    if (value == kFailed) {
        outcome.kind = Outcome::Kind::FAILED;
    } else if (value != kUnknown) {
        outcome.kind = Outcome::Kind::MATCHED;
        // A stored 9 means a match ending at offset 7.
        outcome.end = value - kMatched;
    }
    return outcome;
}

std::uint32_t& PackratMemo::slot(unsigned rule, std::size_t offset) {
    std::uint32_t& block = blocks_[offset];
    if (block == 0) {
        // Block numbers start at 1; with 3 rules and 6 slots in use, the new block is 3 and takes
        // slots 6 to 8.
        block = static_cast<std::uint32_t>(slots_.size() / rules_) + 1;
        // The resize may move slots_, so a reference returned earlier must not be kept across a
        // later call that adds a block.
        slots_.resize(slots_.size() + rules_, kUnknown);
    }
    return slots_[(block - 1) * std::size_t{rules_} + rule];
}

void PackratMemo::recordFailure(unsigned rule, std::size_t offset) { slot(rule, offset) = kFailed; }

void PackratMemo::recordMatch(unsigned rule, std::size_t offset, std::size_t end) {
    slot(rule, offset) = static_cast<std::uint32_t>(end) + kMatched;
}

}  // namespace parser
