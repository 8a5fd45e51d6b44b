#pragma once

// Files that hold a write's content until it is complete.

#include "core/files/descriptor.hpp"

#include <string>
#include <sys/types.h>

namespace Korvanel::file_formats::detail {

// Creates a new file in `folder`, readable and writable, with `mode` (before
// the umask) and a name that nobody else uses, derived from `name`: the
// name goes to `created`. An empty UniqueFd, with errno set, when the folder
// takes no new file.
UniqueFd createBeside(int folder, const std::string& name, mode_t mode, std::string& created);

// Creates a file without a name in the system's temporary folder ($TMPDIR,
// else /tmp), readable and writable by its creator only; it is gone once
// closed. An empty UniqueFd, with errno set, when that fails.
UniqueFd createUnnamedTemporary();

}  // namespace Korvanel::file_formats::detail
