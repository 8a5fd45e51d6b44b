/*
 * Stores a pre-encoded constraint's type, largest sum and largest weight beside the base
 * constraint. It prints the constraint as the base does, unless it is DONTCARE, when only that
 * word is written.
 */
#include "pb_encoding/simple_pb_constraint.hpp"

#include <iostream>

SimplePBConstraint::SimplePBConstraint(int64_t max_sum, int64_t max_weight, PBTYPE type,
                                       const std::vector<PBEnc::WeightedLit>& literals,
                                       PBEnc::Comparator comparator, int64_t leq, int64_t geq)
    : PBEnc::PBConstraint(literals, comparator, leq, geq), type(type), max_sum(max_sum), max_weight(max_weight) {}

SimplePBConstraint::SimplePBConstraint(int64_t max_sum, int64_t max_weight, PBTYPE type,
                                       const std::vector<PBEnc::WeightedLit>& literals,
                                       PBEnc::Comparator comparator, int64_t bound)
    : PBEnc::PBConstraint(literals, comparator, bound), type(type), max_sum(max_sum), max_weight(max_weight) {}

void SimplePBConstraint::print(bool to_stderr) const {
    if (type != DONTCARE) {
        PBEnc::PBConstraint::print(to_stderr);
        return;
    }
    std::ostream& out = to_stderr ? std::cerr : std::cout;
    // The full-line form ends with a newline and flushes; printNoNL ends with a space and leaves
    // flushing to the caller, so several constraints can follow on one line.
    out << "DONTCARE" << "\n";
    out.flush();
}

void SimplePBConstraint::printNoNL(bool to_stderr) const {
    if (type != DONTCARE) {
        PBEnc::PBConstraint::printNoNL(to_stderr);
        return;
    }
    std::ostream& out = to_stderr ? std::cerr : std::cout;
    out << "DONTCARE" << " ";
}
