#include "parser/packrat_memo.hpp"

namespace parser {

namespace {
// Rules are numbered below this bound.
constexpr std::uint64_t kRuleBound = 64;
}  // namespace

PackratMemo::PackratMemo(const std::string& text) : begin_(text.begin()) {}

std::uint64_t PackratMemo::key(unsigned rule, std::size_t offset) const {
    return static_cast<std::uint64_t>(offset) * kRuleBound + rule;
}

PackratMemo::Outcome PackratMemo::lookup(unsigned rule, std::size_t offset) const {
    Outcome outcome;
    auto const found = outcomes_.find(key(rule, offset));
    if (found == outcomes_.end()) return outcome;
    if (found->second == 0) {
        outcome.kind = Outcome::Kind::FAILED;
    } else {
        outcome.kind = Outcome::Kind::MATCHED;
        outcome.end = static_cast<std::size_t>(found->second - 1);
    }
    return outcome;
}

void PackratMemo::recordFailure(unsigned rule, std::size_t offset) {
    outcomes_[key(rule, offset)] = 0;
}

void PackratMemo::recordMatch(unsigned rule, std::size_t offset, std::size_t end) {
    outcomes_[key(rule, offset)] = static_cast<std::uint64_t>(end) + 1;
}

}  // namespace parser
