/*
 * Buffers clauses without the interpreter lock and hands them to the target under the lock, a
 * batch at a time. max_var and set_minimum_var first deliver whatever is waiting, so the target
 * has seen every earlier clause before it answers or changes its variable count.
 */
#include "python/clause_delivery.hpp"

#include <nanobind/nanobind.h>

namespace korvanel_python {

using Korvanel::Clause;
using Korvanel::Weight;
using nanobind::gil_scoped_acquire;

uint64_t LockedClauseDelivery::max_var() const {
    deliver();
    gil_scoped_acquire locked;
    return target_.max_var();
}

void LockedClauseDelivery::set_minimum_var(uint64_t var) {
    deliver();
    gil_scoped_acquire locked;
    target_.set_minimum_var(var);
}

void LockedClauseDelivery::add_clause(const Clause& clause) {
    // Buffering needs no lock; only a full batch triggers delivery.
    batch_.add(clause, NoExtra{});
    if (batch_.full()) deliver();
}

void LockedClauseDelivery::deliver() const {
    // One lock acquisition covers the whole batch.
    gil_scoped_acquire locked;
    batch_.deliverEach([this](const Clause& clause, NoExtra) { target_.add_clause(clause); });
}

uint64_t LockedWClauseDelivery::max_var() const {
    deliver();
    gil_scoped_acquire locked;
    return target_.max_var();
}

void LockedWClauseDelivery::set_minimum_var(uint64_t var) {
    deliver();
    gil_scoped_acquire locked;
    target_.set_minimum_var(var);
}

void LockedWClauseDelivery::add_clause(const Clause& clause, Weight weight) {
    batch_.add(clause, weight);
    if (batch_.full()) deliver();
}

void LockedWClauseDelivery::deliver() const {
    gil_scoped_acquire locked;
    batch_.deliverEach([this](const Clause& clause, const Weight& weight) { target_.add_clause(clause, weight); });
}

}  // namespace korvanel_python
