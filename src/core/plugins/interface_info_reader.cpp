#include "core/plugins/interface_info_reader.hpp"

#include <stdexcept>

#include "core/plugins/shared_library.hpp"

namespace Korvanel::Core {

InterfaceInfo ReadInterfaceInfo(const std::filesystem::path& path) {
    void* handle = OpenSharedLibrary(path.c_str());
    if (handle == nullptr) throw std::runtime_error("Failed to load shared library: " + SharedLibraryError());
    auto getInfo = reinterpret_cast<GetInterfaceInfoFunction>(LoadSymbol(handle, kGetInterfaceInfoSymbol));
    return getInfo();
}

}  // namespace Korvanel::Core
