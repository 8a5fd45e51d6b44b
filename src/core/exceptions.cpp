#include "korvanel/exceptions.hpp"

#include <string>

#include "core/unsupported_method.hpp"

namespace Korvanel {

// Out-of-line destructors anchor the vtables and type info in this library, so
// plug-ins and the extension module catch the very same types.
UnsupportedMethodException::~UnsupportedMethodException() = default;
NotSolvedException::~NotSolvedException() = default;
UnsatisfiableException::~UnsatisfiableException() = default;

namespace detail {

void throw_unsupported(const char* operation) {
    throw UnsupportedMethodException(std::string("Not implemented (") + operation + ")");
}

}  // namespace detail
}  // namespace Korvanel
