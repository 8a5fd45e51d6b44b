#include "core/plugins/shared_library.hpp"

#include <dlfcn.h>

#include <stdexcept>

namespace Korvanel::Core {

void* OpenSharedLibrary(const char* path) { return dlopen(path, RTLD_LAZY | RTLD_NODELETE); }

void CloseSharedLibrary(void* handle) { dlclose(handle); }

std::string SharedLibraryError() {
    const char* text = dlerror();
    return text != nullptr ? std::string(text) : std::string();
}

void* LoadSymbol(void* handle, const std::string& name) {
    dlerror();  // clear any stale error so that a null symbol can be told apart
    void* address = dlsym(handle, name.c_str());
    if (address != nullptr) return address;
    std::string message = "Failed to load symbol '" + name + "': ";
    const char* text = dlerror();
    message += text != nullptr ? std::string(text) : "Found symbol '" + name + "' but its value is NULL";
    CloseSharedLibrary(handle);
    throw std::runtime_error(message);
}

}  // namespace Korvanel::Core
