#pragma once

#include "core/files/caller_hooks.hpp"
#include "core/files/compression_format.hpp"
#include "core/files/block_buffer.hpp"

#include <cstddef>
#include <filesystem>
#include <istream>
#include <memory>

namespace Korvanel::file_formats {

// Opens a file for reading and yields its text, decompressed according to
// the file's first bytes (gzip, bzip2, xz, zstd; anything else is plain).
// The file is opened once; the bytes used for detection are replayed, so
// pipes and /dev/fd/N read fully. Compressed data of any size but the
// smallest is decompressed on a thread of the reader's own, a few blocks
// ahead of the caller; a small file's on the caller's thread, with the
// caller's lock released once its text has passed 64 KiB.
//
// Read errors, corrupt and truncated compressed data raise
// std::runtime_error naming the file; they never look like the end of file.
// A wait for input (a pipe, a FIFO without writer yet, the decompression
// thread) runs the caller's interruption checks.
class FileReader {
public:
    explicit FileReader(const std::filesystem::path& path,
                        const CallerHooks& caller = noCallerHooks());
    FileReader(FileReader&& other) noexcept;
    FileReader& operator=(FileReader&& other) noexcept;
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;
    ~FileReader();

    // The decompressed text. Errors are thrown from the stream's operations
    // (its exception mask holds badbit).
    operator std::istream&();

    // Reads `size` bytes of text at the current position of the stream above,
    // fewer only at the end of the text; returns the number read.
    std::size_t read(char* data, std::size_t size);

    // The text from the current position of the stream above, one block at a
    // time; the block is the reader's and stays valid until the next read.
    // An empty block at the end of the text.
    TextBlock nextBlock();

    // A regular file of at most 64 KiB: reading it never waits and takes
    // less than starting a thread would.
    bool isSmall() const;

    // After the text read so far was found wrong: decodes up to a few
    // megabytes of further text, dropping it, and throws the decoder's error
    // if the compressed data is damaged there, since damage explains wrong
    // text before it. Does nothing for plain text.
    void reportDamageAhead();

    // From now on the reader is read on a helper thread: its waits run
    // `hooks` instead of the caller's and also end (StopRequested) once
    // `stopFd` becomes readable.
    void moveToHelperThread(const CallerHooks& hooks, int stopFd);

    // The detected compression (UNKNOWN for plain text without known first bytes).
    CompressionFormat format() const;
    const std::filesystem::path& path() const;

    struct Impl;

private:
    Impl& impl() const;
    std::unique_ptr<Impl> impl_;
};

}  // namespace Korvanel::file_formats
