/*
 * Defines the out-of-line destructors of PbToCnfEncoder and its nested ContextState.
 */
#include "korvanel/pb_to_cnf_encoder.hpp"

namespace Korvanel {

PbToCnfEncoder::ContextState::~ContextState() = default;
PbToCnfEncoder::~PbToCnfEncoder() = default;

}  // namespace Korvanel
