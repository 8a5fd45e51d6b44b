#include "core/plugins/shared_library.hpp"

#include <dlfcn.h>

#include <cerrno>
#include <stdexcept>
#include <system_error>

namespace Korvanel::Core {

namespace {

// The loader gives the error of a failed open only in its text, which ends
// with that error's description.
bool CutShortBySignal(const std::string& loaderText) {
    const std::string interrupted = ": " + std::generic_category().message(EINTR);
    return loaderText.size() >= interrupted.size() &&
           loaderText.compare(loaderText.size() - interrupted.size(), interrupted.size(), interrupted) == 0;
}

}  // namespace

void* OpenSharedLibrary(const char* path, const std::string& failure, const file_formats::CallerHooks& caller) {
    for (;;) {
        if (void* handle = dlopen(path, RTLD_LAZY | RTLD_NODELETE)) return handle;
        const std::string text = SharedLibraryError();
        if (!CutShortBySignal(text)) throw std::runtime_error(failure + text);
        caller.checkInterruption();
    }
}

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
