/*
 * Walks the roots depth first using a stack of pending paths. Each directory is listed once, keyed
 * by its weakly canonical form, and the walk stops at each regular file whose interface info can
 * be read.
 */
#include "core/plugins/plugins_path_iterator.hpp"

#include <stdexcept>
#include <system_error>

#include "core/plugins/interface_info_reader.hpp"

namespace Korvanel::Core {

namespace fs = std::filesystem;

PluginsPathIterator::iterator PluginsPathIterator::begin() const {
    iterator it;
    // Roots are pushed in order and popped from the back, so the last root is walked first.
    it.pending_.assign(roots_.begin(), roots_.end());
    it.atEnd_ = false;
    it.advance();
    return it;
}

void PluginsPathIterator::iterator::advance() {
    while (!pending_.empty()) {
        fs::path path = std::move(pending_.back());
        pending_.pop_back();

        std::error_code ec;
        const fs::file_status status = fs::status(path, ec);
        if (ec) continue;

        if (fs::is_directory(status)) {
            const fs::path canonical = fs::weakly_canonical(path, ec);
            if (ec) continue;
            // Keying by canonical path keeps a symlink loop, or a second route to the same
            // directory, from being listed again.
            if (!visited_.insert(canonical.string()).second) continue;
            fs::directory_iterator listing(path, ec);
            if (ec) continue;
            // Errors while reading further entries end the walk.
            for (const fs::directory_entry& entry : listing) pending_.push_back(entry.path());
            continue;
        }

        if (!fs::is_regular_file(status)) continue;
        try {
            // Only the check matters and the result is discarded. A runtime_error means the file
            // is not a plug-in, so it is skipped; other exceptions propagate.
            ReadInterfaceInfo(path);
        } catch (const std::runtime_error&) {
            continue;
        }
        current_ = std::move(path);
        return;
    }
    atEnd_ = true;
}

}  // namespace Korvanel::Core
