#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "parser/stack_guard.hpp"

namespace parser {

// Outcome of each grammar rule at each text position, so that every rule runs
// at most once per position (packrat parsing). A parse runs twice: the first
// pass records outcomes, the second only re-enters the rules that matched and
// so builds the syntax tree along the successful path alone.
class PackratMemo {
public:
    enum class Pass { RECORD, BUILD };

    // Result of a lookup: not yet known, known failure, or known match.
    struct Outcome {
        enum class Kind { UNKNOWN, FAILED, MATCHED } kind = Kind::UNKNOWN;
        std::size_t end = 0;  // offset just after the match
    };

    // For `rules` memoised rules numbered from 0. Throws std::runtime_error
    // for a text too long for the table's 32-bit offsets.
    PackratMemo(const std::string& text, unsigned rules);

    std::string::const_iterator begin() const { return begin_; }
    Pass pass() const { return pass_; }
    void startBuildPass() { pass_ = Pass::BUILD; }

    Outcome lookup(unsigned rule, std::size_t offset) const;
    void recordFailure(unsigned rule, std::size_t offset);
    void recordMatch(unsigned rule, std::size_t offset, std::size_t end);

    // Guards the recursion of the rules that consult this memo.
    const StackGuard& stackGuard() const { return guard_; }

private:
    std::uint32_t& slot(unsigned rule, std::size_t offset);

    std::string::const_iterator begin_;
    unsigned rules_;
    Pass pass_ = Pass::RECORD;
    StackGuard guard_;
    // Per text offset: 0 when no rule ran there yet, else 1 + the index of
    // its block of `rules_` slots in `slots_`.
    std::vector<std::uint32_t> blocks_;
    // Per rule and offset: 0 unknown, 1 failed, else end offset + 2.
    std::vector<std::uint32_t> slots_;
};

}  // namespace parser
