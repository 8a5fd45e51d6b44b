/*
 * Defines the decoder interface's virtual destructor out of line.
 */
#include "korvanel/cnf_to_pb_decoder.hpp"

namespace Korvanel {

CnfToPbDecoder::~CnfToPbDecoder() = default;

}  // namespace Korvanel
