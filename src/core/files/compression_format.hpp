#pragma once

#include <cstdint>
#include <string_view>

namespace Korvanel::file_formats {

// Compression of a DIMACS file. UNKNOWN is only produced by FileReader's
// detection (read as plain text) and refused by FileWriter.
enum class CompressionFormat : std::int32_t {
    NONE = 0,
    GZIP = 1,
    BZIP2 = 2,
    XZ = 3,
    ZSTD = 4,
    UNKNOWN = 5,
};

// Lower-case name used in messages ("gzip", "bzip2", "xz", "zstd", "plain").
const char* compressionName(CompressionFormat format) noexcept;

// The first bytes of data in a compressed format (empty for the others).
std::string_view magicBytes(CompressionFormat format) noexcept;

}  // namespace Korvanel::file_formats
