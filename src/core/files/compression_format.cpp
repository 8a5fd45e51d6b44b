#include "core/files/compression_format.hpp"

namespace Korvanel::file_formats {

const char* compressionName(CompressionFormat format) noexcept {
    switch (format) {
        case CompressionFormat::GZIP: return "gzip";
        case CompressionFormat::BZIP2: return "bzip2";
        case CompressionFormat::XZ: return "xz";
        case CompressionFormat::ZSTD: return "zstd";
        default: return "plain";
    }
}

}  // namespace Korvanel::file_formats
