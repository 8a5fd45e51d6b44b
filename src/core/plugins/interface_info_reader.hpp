#pragma once

#include <filesystem>

#include "core/files/caller_hooks.hpp"
#include "korvanel/interface_info.hpp"

namespace Korvanel::Core {

// Signatures of the two entry points every plug-in library exports.
using GetInterfaceInfoFunction = InterfaceInfo (*)();
using CreateFunction = void* (*)();

inline constexpr const char* kGetInterfaceInfoSymbol = "get_interface_info";
inline constexpr const char* kCreateSymbol = "create";

// Opens the library at `path` and returns what it reports about itself. The
// library stays loaded for the rest of the process, so the texts of the record
// stay valid. `caller` is asked for interruptions while the open waits
// (see OpenSharedLibrary).
InterfaceInfo ReadInterfaceInfo(const std::filesystem::path& path,
                                const file_formats::CallerHooks& caller = file_formats::noCallerHooks());

}  // namespace Korvanel::Core
