#pragma once

// Files that hold a write's content until it is complete.

#include "core/files/descriptor.hpp"

#include <filesystem>
#include <string>
#include <sys/types.h>

namespace Korvanel::file_formats::detail {

// Creates a new file in `folder`, readable and writable, with `mode` (before
// the umask) and a name that nobody else uses, derived from `name`: the
// name goes to `created`. An empty UniqueFd, with errno set, when the folder
// takes no new file.
UniqueFd createBeside(int folder, const std::string& name, mode_t mode, std::string& created);

// Creates a file without a name in `folder`, readable and writable, with
// `mode` (before the umask); it is gone once closed unless linked into place
// (linkUnnamed). An empty UniqueFd, with errno set, when the folder's file
// system has no such files or the folder takes no new file.
UniqueFd createUnnamedIn(int folder, mode_t mode);

// Gives the file without a name open as `fd` the name `name` in `folder`;
// errno of a failure (EEXIST when the name is taken), 0 on success.
int linkUnnamed(int fd, int folder, const std::string& name);

// The system's temporary folder: $TMPDIR, else /tmp.
std::filesystem::path temporaryFolder();

// Creates a file without a name in `folder` (the system's temporary folder),
// readable and writable by its creator only; it is gone once closed. An
// empty UniqueFd, with errno set, when that fails.
UniqueFd createUnnamedTemporary(const std::filesystem::path& folder);

}  // namespace Korvanel::file_formats::detail
