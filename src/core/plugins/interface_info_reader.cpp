/*
 * Opens a plug-in library and calls its get_interface_info entry point directly, without
 * registering the library or checking the interface name or version it reports.
 */
#include "core/plugins/interface_info_reader.hpp"

#include "core/plugins/shared_library.hpp"

namespace Korvanel::Core {

InterfaceInfo ReadInterfaceInfo(const std::filesystem::path& path, const file_formats::CallerHooks& caller) {
    void* handle = OpenSharedLibrary(path.c_str(), "Failed to load shared library: ", caller);
    auto getInfo = reinterpret_cast<GetInterfaceInfoFunction>(LoadSymbol(handle, kGetInterfaceInfoSymbol));
    return getInfo();
}

}  // namespace Korvanel::Core
