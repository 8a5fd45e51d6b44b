#pragma once

#include <cstdint>
#include <vector>

#include "pb_encoding/weighted_lit.hpp"

namespace PBEnc {

enum Comparator : int32_t { LEQ = 0, GEQ = 1, BOTH = 2 };

// A weighted linear constraint as a caller states it. With conditionals
// c1..cm it means (c1 & ... & cm) -> constraint.
class PBConstraint {
public:
    PBConstraint();
    PBConstraint(const std::vector<WeightedLit>& literals, Comparator comparator, int64_t leq, int64_t geq);
    PBConstraint(const std::vector<WeightedLit>& literals, Comparator comparator, int64_t bound);
    PBConstraint(const PBConstraint&) = default;
    PBConstraint& operator=(const PBConstraint&) = default;
    virtual ~PBConstraint() = default;

    int32_t getN() const { return static_cast<int32_t>(weighted_literals.size()); }
    const std::vector<WeightedLit>& getWeightedLiterals() const { return weighted_literals; }
    std::vector<WeightedLit>& getWeightedLiterals() { return weighted_literals; }
    Comparator getComparator() const { return comparator; }
    int64_t getLeq() const { return leq; }
    int64_t getGeq() const { return geq; }
    void setComparator(Comparator c) { comparator = c; }
    void setLeq(int64_t value) { leq = value; }
    void setGeq(int64_t value) { geq = value; }

    // Sum of the non-negative weights / of the negative weights, held at the
    // 64-bit limits.
    int64_t getMaxSum() const;
    int64_t getMinSum() const;

    const std::vector<int32_t>& getConditionals() const { return conditionals; }
    void addConditional(int32_t lit) { conditionals.push_back(lit); }
    void addConditionals(std::vector<int32_t> lits);
    void clearConditionals() { conditionals.clear(); }

    PBConstraint getGeqConstraint() const;
    PBConstraint getLeqConstraint() const;

    // Text forms; on the standard error stream when the flag is set.
    virtual void printGeq(bool to_stderr = false) const;
    virtual void print(bool to_stderr = false) const;
    virtual void printNoNL(bool to_stderr = false) const;

protected:
    int64_t leq = 0;
    int64_t geq = 0;
    std::vector<WeightedLit> weighted_literals;
    Comparator comparator = LEQ;
    std::vector<int32_t> conditionals;
};

}  // namespace PBEnc
