#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "pb_encoding/encoder.hpp"

// True when the constraint also demands at least one true literal.
bool isExactlyOne(const SimplePBConstraint& constraint);

// Base of the at-most-one encoders. encode() activates the conditionals,
// prints the announcement when asked, collects the literals into literals_,
// adds the at-least-one clause of an exactly-one constraint (unless the
// encoder adds it itself), runs encodeLiterals and removes the conditionals.
class AmoEncoder : public Encoder {
public:
    void encode(const SimplePBConstraint& constraint, ClauseDatabase& formula,
                AuxVarManager& auxvars) override;
    using Encoder::encode;
    // Clauses allowing at most one of the literals to be true.
    virtual void encode_intern(std::vector<int32_t>& literals, ClauseDatabase& formula,
                               AuxVarManager& auxvars) = 0;

protected:
    AmoEncoder(std::shared_ptr<PBConfigClass>& config, const char* announcement,
               bool addsExactlyOneClause = true);

    // Encodes literals_ for the constraint; by default with encode_intern.
    virtual void encodeLiterals(const SimplePBConstraint& constraint, ClauseDatabase& formula,
                                AuxVarManager& auxvars);
    // Replaces literals_ by the constraint's literals.
    void loadLiterals(const SimplePBConstraint& constraint);

    std::vector<int32_t> literals_;

private:
    const char* announcement_;
    bool addsExactlyOneClause_;
};
