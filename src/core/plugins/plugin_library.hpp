#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>

#include "core/files/caller_hooks.hpp"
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
constexpr const char* InterfaceNameOf() {
    if constexpr (std::is_same_v<T, Plugin>) return "Korvanel::Plugin";
    else if constexpr (std::is_same_v<T, ClauseContainer>) return "Korvanel::ClauseContainer";
    else if constexpr (std::is_same_v<T, NonIncrSatSolver>) return "Korvanel::NonIncrSatSolver";
    else if constexpr (std::is_same_v<T, SatSolver>) return "Korvanel::SatSolver";
    else if constexpr (std::is_same_v<T, WClauseContainer>) return "Korvanel::WClauseContainer";
    else if constexpr (std::is_same_v<T, NonIncrMaxSatSolver>) return "Korvanel::NonIncrMaxSatSolver";
    else if constexpr (std::is_same_v<T, MaxSatSolver>) return "Korvanel::MaxSatSolver";
    else if constexpr (std::is_same_v<T, PbToCnfEncoder>) return "Korvanel::PbToCnfEncoder";
    else if constexpr (std::is_same_v<T, CnfToPbDecoder>) return "Korvanel::CnfToPbDecoder";
    else if constexpr (std::is_same_v<T, Propagator>) return "Korvanel::Propagator";
    else if constexpr (std::is_same_v<T, Learner>) return "Korvanel::Learner";
    else static_assert(sizeof(T) == 0, "not a plug-in interface");
}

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
    const plugin_t* find_loaded(const char* name) const { return find_loaded(std::string(name)); }

    // Opens, checks and registers the library at `path`; throws on failure.
    // `caller` is asked for interruptions while the open waits.
    const plugin_t& load_plugin(const std::filesystem::path& path,
                                const file_formats::CallerHooks& caller = file_formats::noCallerHooks());

    // An instance from the library at `path` (loaded first when new), or from
    // the library called `name` (searched on the plug-in search path when not
    // registered). Never null; the caller owns it.
    void* new_raw_instance(const std::filesystem::path& path,
                           const file_formats::CallerHooks& caller = file_formats::noCallerHooks());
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
    PluginLibrary() : PluginRegistry(InterfaceNameOf<T>()) {}

    T* new_instance(const std::filesystem::path& path,
                    const file_formats::CallerHooks& caller = file_formats::noCallerHooks()) {
        return static_cast<T*>(new_raw_instance(path, caller));
    }
    T* new_instance(const std::string& name) { return static_cast<T*>(new_raw_instance(name)); }
    T* new_instance(const char* name) { return new_instance(std::string(name)); }
};

}  // namespace Korvanel::Core
