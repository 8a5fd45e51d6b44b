#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <korvanel/clause.hpp>
#include <korvanel/clause_container.hpp>

namespace expressions_detail {

// A clause container that keeps its clauses, in order, in one array of
// 32-bit literals: the scratch of one encoding, at a few bytes per literal
// instead of a vector per clause.
class FlatClauseList : public Korvanel::ClauseContainer {
public:
    uint64_t max_var() const override { return max_var_; }
    void set_minimum_var(uint64_t var) override;
    // A literal outside the 32-bit range is a runtime error.
    void add_clause(const Korvanel::Clause& clause) override;
    int32_t num_clauses() const override { return static_cast<int32_t>(size()); }
    FlatClauseList* clone() override { return new FlatClauseList(*this); }

    size_t size() const { return ends_.size(); }
    const int32_t* begin(size_t clause) const { return literals_.data() + (clause == 0 ? 0 : ends_[clause - 1]); }
    const int32_t* end(size_t clause) const { return literals_.data() + ends_[clause]; }

private:
    std::vector<int32_t> literals_;
    // The end of each clause in literals_.
    std::vector<size_t> ends_;
    uint64_t max_var_ = 0;
};

}  // namespace expressions_detail
