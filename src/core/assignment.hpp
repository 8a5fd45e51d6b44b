#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <unordered_set>
#include <vector>

namespace Korvanel::detail {

enum class ClauseState { SATISFIED, FALSIFIED, UNDECIDED };

// A partial assignment read as a set of true literals: a literal is true when
// present, false when only its negation is present, unassigned otherwise.
class Assignment {
public:
    template <class Literal>
    explicit Assignment(const std::vector<Literal>& literals) {
        true_literals_.reserve(literals.size());
        for (Literal lit : literals) true_literals_.insert(static_cast<int64_t>(lit));
    }

    // `Narrow` is the literal width the assignment was given in: clause literals
    // are compared by their value in that width.
    template <class Narrow, class Literal>
    ClauseState evaluate(const std::vector<Literal>& clause) const {
        bool undecided = false;
        for (Literal literal : clause) {
            const int64_t lit = static_cast<Narrow>(literal);
            if (true_literals_.count(lit) != 0) return ClauseState::SATISFIED;
            if (lit == std::numeric_limits<int64_t>::min() || true_literals_.count(-lit) == 0) undecided = true;
        }
        return undecided ? ClauseState::UNDECIDED : ClauseState::FALSIFIED;
    }

    // false when some clause is falsified, otherwise empty when some clause is
    // undecided, otherwise true.
    template <class Narrow, class Clauses>
    std::optional<bool> satisfies_all(const Clauses& clauses) const {
        bool undecided = false;
        for (const auto& clause : clauses) {
            switch (evaluate<Narrow>(clause)) {
                case ClauseState::FALSIFIED: return false;
                case ClauseState::UNDECIDED: undecided = true; break;
                case ClauseState::SATISFIED: break;
            }
        }
        if (undecided) return std::nullopt;
        return true;
    }

private:
    std::unordered_set<int64_t> true_literals_;
};

}  // namespace Korvanel::detail
