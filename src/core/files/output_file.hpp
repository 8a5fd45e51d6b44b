#pragma once

// Where a FileWriter's bytes go, so that a write that fails never leaves a
// file that passes for complete.

#include "core/files/descriptor.hpp"

#include <filesystem>
#include <string_view>

namespace Korvanel::file_formats::detail {

// The file a write goes to:
// - a regular file (or a new one) is written beside its target, under a
//   temporary name in the same folder, and renamed over the target once
//   complete; symbolic links are followed (the file they name is replaced,
//   the links stay), and a replaced file's permission bits (and, where
//   allowed, its owner and group) are kept;
// - where no temporary file can be made there (a folder that is not
//   writable), the target itself is written, and removed if the write fails;
// - anything else (a FIFO, a device, /dev/stdout) is written in place, and a
//   failed write just stops, so that a reader sees a truncated stream.
class OutputFile {
public:
    // Opens the file for writing `path`; throws std::ios_base::failure naming
    // `path` when it cannot. Opening a FIFO waits for its reader under `wait`.
    OutputFile(const std::filesystem::path& path, const Wait& wait);
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    // Abandons the file unless it was committed.
    ~OutputFile();

    const OpenFile& file() const noexcept { return file_; }

    // Everything is written: closes the file and puts it in place. Throws
    // FileError naming `path` when that fails (the file is then abandoned).
    void commit();

    // Drops the write without waiting on anything: removes the temporary
    // file (or the target written in its place), or closes the stream. A
    // stream that got no byte yet first gets `streamStart` (the compressed
    // format's first bytes) if it takes them at once, so that its reader
    // sees a truncated stream rather than an empty one.
    void abandon(std::string_view streamStart = {}) noexcept;

private:
    enum class Kind { Replacement, InPlaceRemovable, InPlaceStream };

    void openInPlace(Kind kind, const Wait& wait);

    std::filesystem::path path_;       // as given, for messages
    std::filesystem::path target_;     // the regular file replaced or created
    std::filesystem::path temporary_;  // the file written, for a replacement
    Kind kind_ = Kind::InPlaceStream;
    OpenFile file_;
    bool finished_ = false;
};

}  // namespace Korvanel::file_formats::detail
