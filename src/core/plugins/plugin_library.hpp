#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "korvanel/korvanel.hpp"

namespace Korvanel::Core {

// One registered plug-in library.
struct plugin_t {
    void* handle = nullptr;
    std::function<InterfaceInfo()> get_interface_info;
    std::function<void*()> create;
    std::filesystem::path path;
};

// The qualified interface name a library must report to be loaded as T.
template <class T>
struct InterfaceName;

#define KORVANEL_INTERFACE_NAME(T)                                          \
    template <>                                                             \
    struct InterfaceName<T> {                                               \
        static constexpr const char* value = "Korvanel::" #T;               \
    };
KORVANEL_INTERFACE_NAME(Plugin)
KORVANEL_INTERFACE_NAME(ClauseContainer)
KORVANEL_INTERFACE_NAME(NonIncrSatSolver)
KORVANEL_INTERFACE_NAME(SatSolver)
KORVANEL_INTERFACE_NAME(WClauseContainer)
KORVANEL_INTERFACE_NAME(NonIncrMaxSatSolver)
KORVANEL_INTERFACE_NAME(MaxSatSolver)
KORVANEL_INTERFACE_NAME(PbToCnfEncoder)
KORVANEL_INTERFACE_NAME(CnfToPbDecoder)
KORVANEL_INTERFACE_NAME(Propagator)
KORVANEL_INTERFACE_NAME(Learner)
#undef KORVANEL_INTERFACE_NAME

// The interface-independent part of a registry: libraries checked against one
// demanded interface name, kept by path and by implementation name.
class PluginRegistry {
public:
    explicit PluginRegistry(std::string interfaceName);
    PluginRegistry(const PluginRegistry&) = delete;
    PluginRegistry& operator=(const PluginRegistry&) = delete;
    ~PluginRegistry();

    const plugin_t* find_loaded(const std::filesystem::path& path) const;
    const plugin_t* find_loaded(const std::string& name) const;

    // Opens, checks and registers the library at `path`; throws on failure.
    const plugin_t& load_plugin(const std::filesystem::path& path);

    // An instance from the library at `path` (loaded first when new), or from
    // the library called `name` (searched on the plug-in search path when not
    // registered). Never null; the caller owns it.
    void* new_raw_instance(const std::filesystem::path& path);
    void* new_raw_instance(const std::string& name);

private:
    const plugin_t& find_on_search_path(const std::string& name);

    std::string interfaceName_;
    std::map<std::filesystem::path, std::unique_ptr<plugin_t>> byPath_;
    std::map<std::string, plugin_t*> byName_;
};

// The registry of plug-in libraries for interface T.
template <class T>
class PluginLibrary : public PluginRegistry {
public:
    PluginLibrary() : PluginRegistry(InterfaceName<T>::value) {}

    T* new_instance(const std::filesystem::path& path) { return static_cast<T*>(new_raw_instance(path)); }
    T* new_instance(const std::string& name) { return static_cast<T*>(new_raw_instance(name)); }
    T* new_instance(const char* name) { return new_instance(std::string(name)); }
};

}  // namespace Korvanel::Core
