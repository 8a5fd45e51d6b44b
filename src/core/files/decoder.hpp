#pragma once

// The bytes of an open file and the decoders that turn them into text.

#include "core/files/compression_format.hpp"
#include "core/files/descriptor.hpp"

#include <cstddef>
#include <exception>
#include <filesystem>
#include <memory>

namespace Korvanel::file_formats::detail {

// The bytes of a file opened for reading: first those already taken for the
// detection of its format, then the rest of the descriptor.
class RawInput {
public:
    static constexpr std::size_t kHeadBytes = 6;

    RawInput(const std::filesystem::path& path, OpenFile file, const Wait& wait);

    // Up to `size` bytes; 0 only at the end of the file. Throws FileError.
    std::size_t read(char* data, std::size_t size);

    const char* head() const noexcept { return head_; }
    std::size_t headSize() const noexcept { return headSize_; }
    // Whether reads may have to wait (anything but a regular file).
    bool mayWait() const noexcept { return file_.mayWait; }
    // The file's size when it is a regular file, else 0.
    std::size_t knownSize() const noexcept { return knownSize_; }
    const std::filesystem::path& path() const noexcept { return path_; }

    // How reads wait from now on (they move to another thread).
    void setWait(const Wait& wait) noexcept { wait_ = wait; }

    // The first exception a read threw, if any.
    std::exception_ptr error() const noexcept { return error_; }

private:
    std::filesystem::path path_;
    OpenFile file_;
    Wait wait_;
    char head_[kHeadBytes] = {};
    std::size_t headSize_ = 0;
    std::size_t headPos_ = 0;
    std::size_t knownSize_ = 0;
    std::exception_ptr error_;
};

// Turns a file's bytes into its text.
class Decoder {
public:
    virtual ~Decoder() = default;
    // Up to `size` bytes of text; 0 only at the end of the text. Read errors
    // come through unchanged; corrupt and truncated data raise
    // std::runtime_error naming the file.
    virtual std::size_t read(char* data, std::size_t size) = 0;
};

// The decoder for `format` over `input` (the bytes themselves for plain text).
std::unique_ptr<Decoder> makeDecoder(CompressionFormat format, RawInput& input);

}  // namespace Korvanel::file_formats::detail
