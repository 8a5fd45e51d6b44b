/*
 * Keeps the plug-in libraries loaded for one interface. load_plugin opens a library, reads its two
 * entry points, and checks the interface name, API version and implementation name it reports;
 * only then does it file the library by path and by name. new_raw_instance finds or loads a
 * library and calls its create entry point. Looked up by name, it walks the default search path,
 * loading libraries until one carries that name. The registry closes every library it filed when
 * it is destroyed.
 */
#include "core/plugins/plugin_library.hpp"

#include <sstream>
#include <stdexcept>

#include "core/plugins/interface_info_reader.hpp"
#include "core/plugins/plugins_path_iterator.hpp"
#include "core/plugins/search_path.hpp"
#include "core/plugins/shared_library.hpp"

namespace Korvanel::Core {

namespace fs = std::filesystem;

namespace {

// Version 2 is the only one accepted; the mismatch message quotes the first entry as the expected
// version.
constexpr int32_t kAcceptedVersions[] = {2};

// "Plugin " + the path in its quoted stream form.
std::string PluginPrefix(const fs::path& path) {
    std::ostringstream out;
    // operator<< writes a path quoted, as in Plugin "/lib/a.so".
    out << "Plugin " << path;
    return out.str();
}

bool IsAccepted(int32_t version) {
    for (int32_t accepted : kAcceptedVersions) {
        if (accepted == version) return true;
    }
    return false;
}

void* NewInstanceOf(const plugin_t& record) {
    void* instance = record.create();
    // A library whose create returns null is reported here instead of handing a null instance to
    // the caller.
    if (instance == nullptr) throw std::runtime_error(PluginPrefix(record.path) + " created no instance");
    return instance;
}

}  // namespace

PluginRegistry::PluginRegistry(std::string interfaceName) : interfaceName_(std::move(interfaceName)) {}

PluginRegistry::~PluginRegistry() {
    // byName_ only points into byPath_'s records, so closing by path reaches each filed library
    // once.
    for (auto& [path, record] : byPath_) CloseSharedLibrary(record->handle);
}

const plugin_t* PluginRegistry::find_loaded(const fs::path& path) const {
    auto it = byPath_.find(path);
    return it == byPath_.end() ? nullptr : it->second.get();
}

const plugin_t* PluginRegistry::find_loaded(const std::string& name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
}

const plugin_t& PluginRegistry::load_plugin(const fs::path& path, const file_formats::CallerHooks& caller) {
    // Paths are compared as written, so two spellings of the same file are different keys.
    if (find_loaded(path) != nullptr) throw std::runtime_error("Plugin " + path.string() + " already loaded.");

    // Until every check passes, the record lives only in this unique_ptr, so a throw discards it
    // without filing it.
    auto record = std::make_unique<plugin_t>();
    record->path = path;
    record->handle = OpenSharedLibrary(path.c_str(), "Failed to load plugin: ", caller);
    auto getInfo = reinterpret_cast<GetInterfaceInfoFunction>(LoadSymbol(record->handle, kGetInterfaceInfoSymbol));
    auto create = reinterpret_cast<CreateFunction>(LoadSymbol(record->handle, kCreateSymbol));
    record->get_interface_info = getInfo;
    record->create = create;

    // From here on a failed library stays open: its code may already have run.
    const InterfaceInfo info = getInfo();
    // Compared as text; a null name is reported as "no interface".
    if (info.interface_name == nullptr || interfaceName_ != info.interface_name) {
        throw std::runtime_error(PluginPrefix(path) + " implements " +
                                 (info.interface_name ? info.interface_name : "no interface") + " but loaded as " +
                                 interfaceName_);
    }
    if (!IsAccepted(info.api_version)) {
        throw std::runtime_error(PluginPrefix(path) + " (with version " + std::to_string(info.api_version) +
                                 ") is not compatible " + "(expected version " +
                                 std::to_string(kAcceptedVersions[0]) + ")");
    }
    if (info.implementation_name == nullptr) {
        throw std::runtime_error(PluginPrefix(path) + " reports no implementation name");
    }
    const std::string name(info.implementation_name);
    // Two libraries may not share an implementation name; the second is refused even when it sits
    // at a new path.
    if (const plugin_t* other = find_loaded(name)) {
        throw std::runtime_error("Plugin with the name " + name + " already loaded from path " +
                                 other->path.generic_string());
    }

    // The pointer stays valid after the move because the record lives on the heap; byName_ only
    // borrows it.
    plugin_t* stored = record.get();
    byPath_.emplace(path, std::move(record));
    byName_.emplace(name, stored);
    return *stored;
}

void* PluginRegistry::new_raw_instance(const fs::path& path, const file_formats::CallerHooks& caller) {
    const plugin_t* record = find_loaded(path);
    // A path not loaded yet is loaded first, with `caller` asked about interruptions while the
    // library opens.
    return NewInstanceOf(record != nullptr ? *record : load_plugin(path, caller));
}

void* PluginRegistry::new_raw_instance(const std::string& name) {
    const plugin_t* record = find_loaded(name);
    // A name not loaded yet starts a walk of the default search path.
    return NewInstanceOf(record != nullptr ? *record : find_on_search_path(name));
}

const plugin_t& PluginRegistry::find_on_search_path(const std::string& name) {
    const PluginsPathIterator walk(DefaultPluginSearchPaths());
    for (const fs::path& path : walk) {
        try {
            load_plugin(path);
        } catch (const std::runtime_error&) {
            // A library that fails to load or to pass the checks is skipped. A path that is
            // already loaded also throws here and is skipped.
            continue;
        }
        // Only the library just registered can carry the name looked for.
        if (const plugin_t* record = find_loaded(name)) return *record;
    }
    // std::invalid_argument, unlike the runtime_error of a failed load, tells the caller that no
    // library on the search path carries the name.
    throw std::invalid_argument("no plugin found for name " + name);
}

}  // namespace Korvanel::Core
