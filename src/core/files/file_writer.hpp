#pragma once

#include "core/files/caller_hooks.hpp"
#include "core/files/compression_format.hpp"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <ostream>

namespace Korvanel::file_formats {

// Writes a file, compressing what is written to it in the requested format.
// A regular file gets its new content only when close() succeeds, and keeps
// what it is (owner, mode, attributes); a FIFO or device is written in place
// (OutputFile). Opening a FIFO waits for its reader, and writes wait for room
// in a pipe, under the caller's interruption checks; so does an xz write
// while its encoder waits for its worker thread.
//
// close() completes the file and raises std::runtime_error naming the file
// when anything failed on the way (full disk, closed pipe). A writer whose
// close fails, that is abandoned, or that an exception destroys unclosed,
// leaves its file without writing or waiting for anything more: the earlier
// content of a regular file stays (a new one is removed), and a stream is
// left truncated, its compressed data unfinished. Destroyed unclosed
// otherwise, it completes its file quietly.
class FileWriter {
public:
    explicit FileWriter(const std::filesystem::path& path,
                        CompressionFormat format = CompressionFormat::NONE,
                        const CallerHooks& caller = noCallerHooks());
    FileWriter(FileWriter&& other) noexcept;
    // Closes the target's file first (quietly), then takes over `other`'s.
    FileWriter& operator=(FileWriter&& other) noexcept;
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;
    ~FileWriter();

    // The compressing stream. Errors are thrown from the stream's operations
    // (its exception mask holds badbit).
    operator std::ostream&();

    // Appends `size` bytes after what the stream above holds.
    void write(const char* data, std::size_t size);

    // Flushes, finishes the compressed data, closes the file and puts it in
    // place. Later calls do nothing.
    void close();

    // Stops the write (see above); never throws or waits. Later calls, and a
    // later close(), do nothing.
    void abandon() noexcept;

    const std::filesystem::path& path() const;

    struct Impl;

private:
    Impl& impl() const;
    std::unique_ptr<Impl> impl_;
};

}  // namespace Korvanel::file_formats
