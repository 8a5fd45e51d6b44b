#pragma once

#include <string>

namespace Korvanel::Core {

// Thin layer over the POSIX dynamic loader. Libraries are opened with lazy
// binding and are never unmapped once opened: plug-in instances may outlive
// every handle to their library.
void* OpenSharedLibrary(const char* path);
void CloseSharedLibrary(void* handle);
std::string SharedLibraryError();

// The address of an exported symbol; on failure the library is closed and a
// runtime error names the symbol.
void* LoadSymbol(void* handle, const std::string& name);

}  // namespace Korvanel::Core
