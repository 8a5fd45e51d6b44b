#pragma once

#include <cstdint>

namespace Korvanel {

// What a plug-in library reports about itself through its get_interface_info
// entry point. The two texts belong to the library and stay valid while it is
// loaded.
struct InterfaceInfo {
    int32_t api_version;
    const char* interface_name;
    const char* implementation_name;
};

}  // namespace Korvanel
