#pragma once

namespace parser {

// The whitespace of the expression text: bytes 9 to 13 and 32, nothing else.
inline bool isAsciiSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace parser
