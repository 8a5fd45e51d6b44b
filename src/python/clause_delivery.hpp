#pragma once

// The DIMACS readers run with the interpreter lock released; the clauses they
// pass reach the caller's container in batches, with the lock held: the
// container may be a Python object, and formulas are visible to other Python
// threads.

#include <korvanel/clause_container.hpp>
#include <korvanel/wclause_container.hpp>

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace korvanel_python {

// Clauses waiting for delivery, each with its `Extra` (its weight, or nothing).
template <typename Extra>
class ClauseBatch {
public:
    void add(const Korvanel::Clause& clause, const Extra& extra) {
        literals_.insert(literals_.end(), clause.begin(), clause.end());
        ends_.push_back(literals_.size());
        extras_.push_back(extra);
    }

    bool full() const noexcept { return literals_.size() >= kLiterals || ends_.size() >= kClauses; }

    // Calls deliver(clause, extra) for each clause in order and empties the
    // batch, also when a call throws: the clauses after a failed one are
    // dropped, as a reader stops at its first error.
    template <typename Deliver>
    void deliverEach(Deliver&& deliver) {
        struct Clear {
            ClauseBatch& batch;
            ~Clear() {
                batch.literals_.clear();
                batch.ends_.clear();
                batch.extras_.clear();
            }
        } clear{*this};
        Korvanel::Clause clause;
        std::size_t begin = 0;
        for (std::size_t i = 0; i < ends_.size(); ++i) {
            clause.assign(literals_.begin() + static_cast<std::ptrdiff_t>(begin),
                          literals_.begin() + static_cast<std::ptrdiff_t>(ends_[i]));
            deliver(clause, extras_[i]);
            begin = ends_[i];
        }
    }

private:
    static constexpr std::size_t kLiterals = std::size_t{1} << 17;
    static constexpr std::size_t kClauses = std::size_t{1} << 15;

    std::vector<std::int64_t> literals_;
    std::vector<std::size_t> ends_;
    std::vector<Extra> extras_;
};

struct NoExtra {};

// Stands in for a ClauseContainer while a reader runs without the lock.
class LockedClauseDelivery final : public Korvanel::ClauseContainer {
public:
    explicit LockedClauseDelivery(Korvanel::ClauseContainer& target) : target_(target) {}

    uint64_t max_var() const override;
    void set_minimum_var(uint64_t var) override;
    void add_clause(const Korvanel::Clause& clause) override;
    // Hands the waiting clauses over, taking the lock.
    void deliver() const;

private:
    Korvanel::ClauseContainer& target_;
    mutable ClauseBatch<NoExtra> batch_;
};

// The same for a WClauseContainer.
class LockedWClauseDelivery final : public Korvanel::WClauseContainer {
public:
    explicit LockedWClauseDelivery(Korvanel::WClauseContainer& target) : target_(target) {}

    uint64_t max_var() const override;
    void set_minimum_var(uint64_t var) override;
    void add_clause(const Korvanel::Clause& clause, Korvanel::Weight weight) override;
    void deliver() const;

private:
    Korvanel::WClauseContainer& target_;
    mutable ClauseBatch<Korvanel::Weight> batch_;
};

}  // namespace korvanel_python
