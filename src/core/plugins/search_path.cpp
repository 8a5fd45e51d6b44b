/*
 * Builds the plug-in search path from environment variables, using the user database when HOME is
 * missing. SplitPathList breaks ':'-lists, and DefaultPluginSearchPaths appends a korvanel/plugins
 * directory for each source in priority order.
 */
#include "core/plugins/search_path.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>

namespace Korvanel::Core {
namespace {

namespace fs = std::filesystem;

// The value of an environment variable that is set and not empty.
std::optional<std::string> NonEmptyEnv(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return std::nullopt;
    return std::string(value);
}

// HOME when set and not empty, else the user database's entry, else nothing.
std::optional<fs::path> HomeDirectory() {
    if (auto home = NonEmptyEnv("HOME")) return fs::path(*home);
    const passwd* entry = getpwuid(getuid());
    if (entry == nullptr || entry->pw_dir == nullptr || *entry->pw_dir == '\0') return std::nullopt;
    return fs::path(entry->pw_dir);
}

}  // namespace

std::vector<fs::path> SplitPathList(const std::string& text) {
    std::vector<fs::path> paths;
    std::string::size_type start = 0;
    // The loop runs while start is at most the size, so the last piece is read. For example,
    // "a::b:" (size 5) visits start 0 and keeps a; 2 is empty and skipped; 3 keeps b; 5 finds
    // nothing and is skipped; start 6 ends the loop.
    while (start <= text.size()) {
        auto end = text.find(':', start);
        if (end == std::string::npos) end = text.size();
        if (end > start) paths.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return paths;
}

std::vector<fs::path> DefaultPluginSearchPaths() {
    std::vector<fs::path> paths;
    if (auto plugins = NonEmptyEnv("KORVANEL_PLUGINS_PATH")) paths = SplitPathList(*plugins);

    const std::optional<fs::path> home = HomeDirectory();

    std::optional<std::string> dataHome = NonEmptyEnv("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is treated as unset, which falls back to HOME/.local/share.
    if (dataHome && !fs::path(*dataHome).is_absolute()) dataHome.reset();
    if (!dataHome && home) dataHome = (*home / ".local/share").string();
    if (dataHome) paths.emplace_back(*dataHome + "/korvanel/plugins");

    // An unset or empty XDG_DATA_DIRS means the two standard system share directories.
    const std::string dataDirs = NonEmptyEnv("XDG_DATA_DIRS").value_or("/usr/local/share:/usr/share");
    for (const fs::path& dir : SplitPathList(dataDirs)) {
        if (dir.is_absolute()) paths.push_back(dir / "korvanel/plugins");
    }

    if (home) paths.push_back(*home / ".korvanel/plugins");
    return paths;
}

}  // namespace Korvanel::Core
