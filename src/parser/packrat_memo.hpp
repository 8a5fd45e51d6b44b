#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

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

    explicit PackratMemo(const std::string& text);

    std::string::const_iterator begin() const { return begin_; }
    Pass pass() const { return pass_; }
    void startBuildPass() { pass_ = Pass::BUILD; }

    Outcome lookup(unsigned rule, std::size_t offset) const;
    void recordFailure(unsigned rule, std::size_t offset);
    void recordMatch(unsigned rule, std::size_t offset, std::size_t end);

private:
    std::uint64_t key(unsigned rule, std::size_t offset) const;

    std::string::const_iterator begin_;
    Pass pass_ = Pass::RECORD;
    // key -> end offset + 1, or 0 for a failure
    std::unordered_map<std::uint64_t, std::uint64_t> outcomes_;
};

}  // namespace parser
