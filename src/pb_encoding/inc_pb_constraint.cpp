/*
 * Holds a pseudo-Boolean constraint whose bounds may be tightened after a first encoding. The
 * encoder attaches either one normalised constraint or, once a per-side setter is used, separate
 * upper and lower sides. encodeNewLeq and encodeNewGeq check the comparator, then route the new
 * bound to whatever is attached. The bounds as first given are kept beside the current ones, so a
 * bound that does not tighten past the initial value writes nothing.
 */
#include "pb_encoding/inc_pb_constraint.hpp"

#include <stdexcept>

IncPBConstraint::IncPBConstraint() = default;

IncPBConstraint::IncPBConstraint(const std::vector<PBEnc::WeightedLit>& literals, PBEnc::Comparator comparator,
                                 int64_t leq, int64_t geq)
    : leq(leq), geq(geq), init_leq(leq), init_geq(geq), weighted_literals(literals), comparator(comparator) {}

IncPBConstraint::IncPBConstraint(const std::vector<PBEnc::WeightedLit>& literals, PBEnc::Comparator comparator,
                                 int64_t bound)
    : weighted_literals(literals), comparator(comparator) {
    if (comparator != PBEnc::GEQ) leq = init_leq = bound;
    // A range given by one bound is the equality, as for the plain constraint.
    if (comparator != PBEnc::Comparator::LEQ) geq = init_geq = bound;
}

void IncPBConstraint::addConditionals(std::vector<int32_t> lits) {
    conditionals.insert(conditionals.end(), lits.begin(), lits.end());
}

// Built from the literals, the comparator and the current, possibly tightened, bounds alone; a LEQ
// or GEQ constraint gets only its own bound.
PBEnc::PBConstraint IncPBConstraint::getNonIncConstraint() const {
    if (comparator == PBEnc::Comparator::LEQ) return PBEnc::PBConstraint(weighted_literals, PBEnc::Comparator::LEQ, leq);
    if (comparator == PBEnc::GEQ) return PBEnc::PBConstraint(weighted_literals, PBEnc::GEQ, geq);
    return PBEnc::PBConstraint(weighted_literals, comparator, leq, geq);
}

// The copy takes the current upper bound as its initial one and carries no encoding and no
// conditionals.
IncPBConstraint IncPBConstraint::getLeqConstraint() const {
    return IncPBConstraint(weighted_literals, PBEnc::Comparator::LEQ, leq);
}

IncPBConstraint IncPBConstraint::getGeqConstraint() const {
    return IncPBConstraint(weighted_literals, PBEnc::GEQ, geq);
}

// After either setter, both tightening methods use the per-side objects, so the other side must be
// set as well before it is tightened.
void IncPBConstraint::setLeqIncSimplePBConstraint(std::shared_ptr<IncSimplePBConstraint> c) {
    leq_inc_simple_pb_constraint = std::move(c);
    is_dual_encoded = true;
}

void IncPBConstraint::setGeqIncSimplePBConstraint(std::shared_ptr<IncSimplePBConstraint> c) {
    geq_inc_simple_pb_constraint = std::move(c);
    is_dual_encoded = true;
}

namespace {

IncSimplePBConstraint& requireEncoded(const std::shared_ptr<IncSimplePBConstraint>& c) {
    if (!c) throw std::logic_error("incremental constraint tightened before its first encoding");
    return *c;
}

}  // namespace

// The checks run before the comparison, so a missing encoding throws even for a bound that would
// be ignored. The bound is compared with the initial one: with init_leq 10, a new bound of 12 does
// nothing, while 7 sets leq to 7 and is forwarded.
void IncPBConstraint::encodeNewLeq(int64_t newLeq, ClauseDatabase& formula, AuxVarManager& auxvars) {
    if (comparator == PBEnc::GEQ)
        throw std::invalid_argument("cannot tighten the upper bound of a constraint without one");
    IncSimplePBConstraint& target =
        requireEncoded(is_dual_encoded ? leq_inc_simple_pb_constraint : inc_simple_pb_constraint);
    if (newLeq >= init_leq) return;
    leq = newLeq;
    target.encodeNewLeq(newLeq, formula, auxvars);
}

void IncPBConstraint::encodeNewGeq(int64_t newGeq, ClauseDatabase& formula, AuxVarManager& auxvars) {
    if (comparator == PBEnc::Comparator::LEQ)
        throw std::invalid_argument("cannot tighten the lower bound of a constraint without one");
    IncSimplePBConstraint& target =
        requireEncoded(is_dual_encoded ? geq_inc_simple_pb_constraint : inc_simple_pb_constraint);
    if (newGeq <= init_geq) return;
    geq = newGeq;
    // A sum of at least g is passed on as the upper bound -g of the negated sum, e.g. newGeq 5
    // becomes encodeNewLeq(-5); only a single-encoded BOTH constraint takes the lower bound
    // directly.
    if (is_dual_encoded || comparator != PBEnc::Comparator::BOTH)
        target.encodeNewLeq(-newGeq, formula, auxvars);
    else
        target.encodeNewGeq(newGeq, formula, auxvars);
}

void IncPBConstraint::print() const {
    PBEnc::PBConstraint text(weighted_literals, comparator, leq, geq);
    text.addConditionals(conditionals);
    text.print(false);
}
