#pragma once

namespace Korvanel::detail {

// Throws UnsupportedMethodException "Not implemented (<operation>)".
[[noreturn]] void throw_unsupported(const char* operation);

}  // namespace Korvanel::detail
