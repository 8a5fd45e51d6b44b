/*
 * Reads a file's first bytes for format detection, then replays them ahead of the rest of the
 * descriptor. It wraps that byte stream in a decoder picked by compression format. RawInput owns
 * the open file and records the first read failure. FilterDecoder drives a Boost.Iostreams
 * decompressor through a Source that pulls from RawInput, so read failures come through unchanged
 * while bad data becomes a runtime_error naming the file. Input buffers shrink to fit small
 * regular files.
 */
#include "core/files/decoder.hpp"

#include "core/files/zstd_decompressor.hpp"

#include <boost/iostreams/categories.hpp>
#include <boost/iostreams/filter/bzip2.hpp>
#include <boost/iostreams/filter/gzip.hpp>
#include <boost/iostreams/filter/lzma.hpp>

#include <algorithm>
#include <cstring>
#include <lzma.h>
#include <new>
#include <string>
#include <sys/stat.h>

namespace Korvanel::file_formats::detail {

namespace io = boost::iostreams;

namespace {

constexpr std::size_t kInputBuffer = 128 * 1024;  // compressed bytes per read
constexpr std::size_t kSmallestInputBuffer = 4096;

// Compressed bytes per read: no more than a small file holds.
std::size_t inputBufferSize(const RawInput& input) {
    // A known size of 0 means the input is not a regular file or the file is empty, so the full
    // buffer is used.
    if (input.knownSize() == 0) return kInputBuffer;
    // For example, a 1000-byte file gets 4096, a 50000-byte file gets 50000, and anything above
    // 131072 gets 131072.
    return std::clamp(input.knownSize(), kSmallestInputBuffer, kInputBuffer);
}

class PlainDecoder : public Decoder {
public:
    explicit PlainDecoder(RawInput& input) : input_(input) {}
    std::size_t read(char* data, std::size_t size) override { return input_.read(data, size); }

private:
    RawInput& input_;
};

// A decompressing filter in the Boost.Iostreams style over the file's bytes.
template <typename Filter>
class FilterDecoder : public Decoder {
public:
    FilterDecoder(Filter filter, RawInput& input, CompressionFormat format)
        : filter_(std::move(filter)), source_{&input}, format_(format) {}

    std::size_t read(char* data, std::size_t size) override {
        // Once the end is seen, later reads return 0 without touching the filter.
        if (ended_) return 0;
        std::streamsize got = 0;
        try {
            got = filter_.read(source_, data, static_cast<std::streamsize>(size));
        } catch (...) {
            // A failed read of the file itself comes through as it was thrown.
            if (const std::exception_ptr raw = source_.input->error()) std::rethrow_exception(raw);
            // Only callable inside a catch, since it inspects the exception in flight with a bare
            // throw.
            rethrowNamed();
        }
        // Also checked after a normal return, so a read failure the filter did not pass on still
        // ends the read.
        if (const std::exception_ptr raw = source_.input->error()) std::rethrow_exception(raw);
        if (got > 0) return static_cast<std::size_t>(got);
        // Boost filters report the end with -1, so any result not above 0 is taken as the end.
        ended_ = true;
        return 0;
    }

private:
    struct Source {
        using char_type = char;
        using category = io::source_tag;
        RawInput* input;
        std::streamsize read(char* data, std::streamsize size) {
            const std::size_t got = input->read(data, static_cast<std::size_t>(size));
            // Boost sources signal the end with -1, so RawInput's 0 is translated.
            return got == 0 ? -1 : static_cast<std::streamsize>(got);
        }
    };

    [[noreturn]] void rethrowNamed() const {
        const std::string file = quoted(source_.input->path());
        try {
            throw;
        } catch (const io::lzma_error& error) {
            // A memory-limit failure gets its own message instead of being called corrupt data.
            if (error.error() == LZMA_MEMLIMIT_ERROR) {
                throw std::runtime_error("xz data in " + file +
                                         " needs more than 100 MiB of decoder memory");
            }
            throw std::runtime_error("Corrupt or truncated xz data in " + file + " (" + error.what() + ")");
        } catch (const std::bad_alloc&) {
            // Allocation failure passes unchanged rather than being reported as corrupt data.
            throw;
        } catch (const std::exception& error) {
            throw std::runtime_error(std::string("Corrupt or truncated ") + compressionName(format_) +
                                     " data in " + file + " (" + error.what() + ")");
        }
    }

    Filter filter_;
    Source source_;
    CompressionFormat format_;
    bool ended_ = false;  // the filter reported the end of the data
};

template <typename Filter>
std::unique_ptr<Decoder> decodeWith(Filter filter, RawInput& input, CompressionFormat format) {
    return std::make_unique<FilterDecoder<Filter>>(std::move(filter), input, format);
}

}  // namespace

RawInput::RawInput(const std::filesystem::path& path, OpenFile file, const Wait& wait)
    : path_(path), file_(std::move(file)), wait_(wait) {
    struct stat status {};
    // Only regular files get a size; a failed fstat leaves it at 0.
    if (!file_.mayWait && ::fstat(file_.fd.get(), &status) == 0) {
        knownSize_ = static_cast<std::size_t>(status.st_size);
    }
    // One read may return fewer bytes, so this loops until six bytes arrive or the file ends. A
    // head shorter than kHeadBytes therefore means the whole file is that short.
    while (headSize_ < kHeadBytes) {
        const std::size_t got = readSome(file_, head_ + headSize_, kHeadBytes - headSize_, path_, wait_);
        if (got == 0) break;
        headSize_ += got;
    }
}

std::size_t RawInput::read(char* data, std::size_t size) {
    std::size_t replayed = 0;
    if (headPos_ < headSize_) {
        // Trace with a 6-byte head: a read of 4 replays 4 and returns. A read of 10 then replays 2
        // and takes up to 8 more from the descriptor.
        replayed = std::min(size, headSize_ - headPos_);
        std::memcpy(data, head_ + headPos_, replayed);
        headPos_ += replayed;
        if (replayed == size || headSize_ < kHeadBytes) return replayed;  // a short head: the file ended
    }
    try {
        return replayed + readSome(file_, data + replayed, size - replayed, path_, wait_);
    } catch (...) {
        // Only the first failure is kept, for FilterDecoder to rethrow in place of the filter's
        // own error.
        if (!error_) error_ = std::current_exception();
        throw;
    }
}

std::unique_ptr<Decoder> makeDecoder(CompressionFormat format, RawInput& input) {
    const std::size_t buffer = inputBufferSize(input);
    switch (format) {
        case CompressionFormat::GZIP:
            return decodeWith(io::gzip_decompressor(io::zlib::default_window_bits, buffer), input, format);
        case CompressionFormat::BZIP2:
            // false selects bzip2's normal rather than small-memory decompression.
            return decodeWith(io::bzip2_decompressor(false, buffer), input, format);
        case CompressionFormat::XZ:
            return decodeWith(io::lzma_decompressor(io::lzma_params(), buffer), input, format);
        case CompressionFormat::ZSTD:
            return decodeWith(ZstdDecompressor(buffer), input, format);
        // NONE and UNKNOWN are handed the raw bytes.
        default:
            return std::make_unique<PlainDecoder>(input);
    }
}

}  // namespace Korvanel::file_formats::detail
