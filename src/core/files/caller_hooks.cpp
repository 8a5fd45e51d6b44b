/*
 * Shares one do-nothing CallerHooks instance, built on first use.
 */
#include "core/files/caller_hooks.hpp"

namespace Korvanel::file_formats {

const CallerHooks& noCallerHooks() noexcept {
    static const CallerHooks none;
    return none;
}

}  // namespace Korvanel::file_formats
