#pragma once

// Where a FileWriter's bytes go, so that a write that fails never leaves a
// file that passes for complete, nor loses the earlier one.

#include "core/files/descriptor.hpp"
#include "core/files/write_target.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <sys/stat.h>

namespace Korvanel::file_formats::detail {

// Run by OutputFile::commit just before and just after a temporary file is
// renamed over its target, with the folder and the names; and by the
// constructor between the look-up of the path and the open. Tests play
// another user there. Null otherwise.
extern void (*beforeRenameIntoPlace)(int folder, const std::string& temporary, const std::string& target);
extern void (*afterRenameIntoPlace)(int folder, const std::string& target);
extern void (*afterLookUp)(int folder, const std::string& name);

// The file a write goes to (the path is looked up once, see WriteTarget, and
// again where the name came or went before the open):
// - a new file is written beside its target under a temporary name and
//   renamed into place once complete; where the folder takes no temporary
//   file, the target itself is created, and removed if the write fails;
// - an existing regular file is replaced the same way when the temporary file
//   can be given all that the earlier one has (owner, group, mode bits,
//   extended attributes); otherwise, or when the rename is refused for
//   permission or because a file is mounted on the target's name while the
//   path still names the earlier file, the complete content is copied into
//   the earlier file itself, so that its owner, attributes and links stay,
//   once the file system shows room for it there (see copyContentInto). The
//   content then waits in a file without a name, beside the target or, where
//   the folder takes none, in the system's temporary folder. Symbolic links
//   are followed and stay;
// - in a folder that keeps every entry (append-only), where no temporary file
//   could be removed again, the content waits in a file without a name there
//   (else in the temporary folder), and a new target gets its name only once
//   its content is complete;
// - anything else (a FIFO, a device, /dev/stdout) is written in place, and a
//   failed write just stops, so that a reader sees a truncated stream.
// Staged content is only ever read through the descriptor that the write
// created, and a name is removed only while it names the write's own file.
class OutputFile {
public:
    // Opens where a relative `path` starts (the current folder) at once,
    // with the caller's lock held, then looks the path up and opens the file
    // with it released; throws std::ios_base::failure naming `path` when it
    // cannot. Opening a FIFO waits for its reader under `wait`.
    OutputFile(const std::filesystem::path& path, const Wait& wait);
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    // Abandons the file unless it was committed.
    ~OutputFile();

    // Writes all `size` bytes of the content (see writeAll). Where an earlier
    // file waits for it, a failure for room says that it is kept; where the
    // content waits in the temporary folder, it names that folder.
    void write(const char* data, std::size_t size) const;

    // Everything is written: closes the file and puts it in place. Throws
    // FileError naming `path` when that fails (the file is then abandoned),
    // saying what a failed copy into the earlier file left of it. A rename
    // that succeeds is a success.
    void commit();

    // Drops the write without waiting on anything: removes the temporary
    // file (or the target created in its place), or closes the stream. A
    // stream that got no byte yet first gets `streamStart` (the compressed
    // format's first bytes) if it takes them at once, so that its reader
    // sees a truncated stream rather than an empty one.
    void abandon(std::string_view streamStart = {}) noexcept;

private:
    enum class Kind {
        Replacement,     // a temporary file, renamed over the target
        CopyIntoTarget,  // content staged unnamed, then copied into the earlier file (or a new one)
        LinkedIntoPlace, // a new target written without a name in its folder, then named
        NewInPlace,      // a new target written directly
        InPlaceStream,   // a FIFO or device, written as it is
    };

    // The target's folder, or AT_FDCWD.
    int folder() const noexcept;
    // Opens the target with `flags` (waiting as the write does).
    OpenFile openTarget(int flags) const;
    // The same, but nothing where the open fails with `changed`: the name is
    // no longer what the look-up found.
    std::optional<OpenFile> openUnlessChanged(int flags, std::errc changed) const;
    // False where the name came or went since the look-up: look it up again.
    bool open(WriteTarget& target);
    bool openBesideEarlier(const FileId& found);
    // The content waits without a name in the target's folder (one that
    // keeps every entry) as `kind`, else in the system's temporary folder.
    void stageUnnamedInFolder(mode_t mode, Kind kind);
    // The content waits in the system's temporary folder; `besideError` says
    // why not beside the target.
    void stageInTemporaryFolder(int besideError);
    void commitReplacement();
    void commitNewTarget();
    // Copies what `staged` holds into the earlier file; throws FileError.
    void copyIntoEarlier(int staged);
    // Whether `name` in the folder is the file that `id` stands for.
    bool names(const std::string& name, const FileId& id) const noexcept;
    [[noreturn]] void fail(const char* step, int error);
    [[noreturn]] void failWith(const std::string& message);

    std::filesystem::path path_;  // as given, for messages
    Wait wait_;                   // for a wait at commit
    UniqueFd start_;              // where a relative path starts (-1: an absolute one)
    UniqueFd folder_;             // the target's folder (-1: start_)
    std::string name_;            // the target's name in it
    std::string temporary_;       // name in folder_ of the file written by a Replacement
    FileId staged_;               // that file
    UniqueFd earlier_;            // the earlier file, open for writing
    FileId earlierId_;            // that file
    mode_t earlierMode_ = 0;      // its mode at the open
    std::string stagingNote_;     // ends a failure for room where the content waits in the temporary folder
    Kind kind_ = Kind::InPlaceStream;
    OpenFile file_;
    bool finished_ = false;
};

}  // namespace Korvanel::file_formats::detail
