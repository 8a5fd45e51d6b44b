#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace Korvanel::Core {

// Splits a ':'-separated list into paths, dropping empty pieces; pieces are
// kept exactly as written.
std::vector<std::filesystem::path> SplitPathList(const std::string& text);

// The plug-in search path, computed from the environment at every call:
// KORVANEL_PLUGINS_PATH, the XDG data home, the XDG data directories and
// ~/.korvanel/plugins, in this order. Relative XDG entries are ignored.
std::vector<std::filesystem::path> DefaultPluginSearchPaths();

}  // namespace Korvanel::Core
