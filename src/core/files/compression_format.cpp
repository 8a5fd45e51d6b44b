/*
 * Maps each compression format to a name for messages and to the bytes its data starts with. NONE
 * and UNKNOWN fall to the defaults.
 */
#include "core/files/compression_format.hpp"

namespace Korvanel::file_formats {

const char* compressionName(CompressionFormat format) noexcept {
    switch (format) {
        case CompressionFormat::GZIP: return "gzip";
        case CompressionFormat::BZIP2: return "bzip2";
        case CompressionFormat::XZ: return "xz";
        case CompressionFormat::ZSTD: return "zstd";
        // NONE and UNKNOWN both read as plain text.
        default: return "plain";
    }
}

std::string_view magicBytes(CompressionFormat format) noexcept {
    using namespace std::string_view_literals;
    switch (format) {
        case CompressionFormat::GZIP: return "\x1F\x8B"sv;
        case CompressionFormat::BZIP2: return "BZh"sv;
        // The literal is split so that the hex escape stops before the next character. The sv
        // suffix keeps the embedded trailing zero in the length.
        case CompressionFormat::XZ: return "\xFD" "7zXZ\0"sv;
        case CompressionFormat::ZSTD: return "\x28\xB5\x2F\xFD"sv;
        default: return {};
    }
}

}  // namespace Korvanel::file_formats
