#pragma once

#include "core/files/caller_hooks.hpp"
#include "core/files/compression_format.hpp"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <ostream>

namespace Korvanel::file_formats {

// Creates (or empties) a file and compresses what is written to it in the
// requested format. Opening a FIFO waits for its reader, and writes wait for
// room in a pipe, under the caller's interruption checks.
//
// close() completes the file and raises std::runtime_error naming the file
// when anything failed on the way (full disk, closed pipe); the destructor
// completes an unclosed file quietly.
class FileWriter {
public:
    explicit FileWriter(const std::filesystem::path& path,
                        CompressionFormat format = CompressionFormat::NONE,
                        const CallerHooks& caller = noCallerHooks());
    FileWriter(FileWriter&& other) noexcept;
    FileWriter& operator=(FileWriter&& other) noexcept;
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;
    ~FileWriter();

    // The compressing stream. Errors are thrown from the stream's operations
    // (its exception mask holds badbit).
    operator std::ostream&();

    // Appends `size` bytes after what the stream above holds.
    void write(const char* data, std::size_t size);

    // Flushes, finishes the compressed data and closes the file. Later calls
    // do nothing.
    void close();

    const std::filesystem::path& path() const;

    struct Impl;

private:
    Impl& impl() const;
    std::unique_ptr<Impl> impl_;
};

}  // namespace Korvanel::file_formats
