/*
 * Runs the shared at-most-one pipeline that every AmoEncoder subclass inherits. encode opens a
 * conditional scope, prints the announcement when configured and copies the weighted literals into
 * literals_. For an exactly-one constraint it then adds the at-least-one clause, then hands over
 * to encodeLiterals, which by default calls the subclass's encode_intern. A subclass that builds
 * the at-least-one part itself passes false for addsExactlyOneClause.
 */
#include "pb_encoding/amo_encoder_base.hpp"

#include <iostream>

#include "pb_encoding/clause_helpers.hpp"

bool isExactlyOne(const SimplePBConstraint& constraint) {
    return constraint.getComparator() == PBEnc::Comparator::BOTH && constraint.getGeq() == 1;
}

AmoEncoder::AmoEncoder(std::shared_ptr<PBConfigClass>& config, const char* announcement,
                       bool addsExactlyOneClause)
    : Encoder(config), announcement_(announcement), addsExactlyOneClause_(addsExactlyOneClause) {}

void AmoEncoder::loadLiterals(const SimplePBConstraint& constraint) {
    literals_.clear();
    for (const auto& wl : constraint.getWeightedLiterals()) literals_.push_back(wl.lit);
}

void AmoEncoder::encodeLiterals(const SimplePBConstraint&, ClauseDatabase& formula,
                                AuxVarManager& auxvars) {
    encode_intern(literals_, formula, auxvars);
}

void AmoEncoder::encode(const SimplePBConstraint& constraint, ClauseDatabase& formula,
                        AuxVarManager& auxvars) {
    // The scope lives until encode returns, so every clause added below, including those from
    // encodeLiterals, falls under the constraint's conditionals.
    PBEnc::ConditionalScope conditionals(formula, constraint.getConditionals());
    if (config->print_used_encodings) std::cout << announcement_ << std::endl;
    loadLiterals(constraint);
    // Must follow loadLiterals, because the clause is built from literals_.
    if (addsExactlyOneClause_ && isExactlyOne(constraint)) formula.addClause(literals_);
    encodeLiterals(constraint, formula, auxvars);
}
