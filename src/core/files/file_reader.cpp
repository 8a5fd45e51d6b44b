#include "core/files/file_reader.hpp"

#include "core/files/descriptor.hpp"
#include "core/files/zstd_decompressor.hpp"

#include <boost/iostreams/categories.hpp>
#include <boost/iostreams/filter/bzip2.hpp>
#include <boost/iostreams/filter/gzip.hpp>
#include <boost/iostreams/filter/lzma.hpp>

#include <algorithm>
#include <array>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <system_error>

namespace Korvanel::file_formats {

namespace io = boost::iostreams;
namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMagicBytes = 6;
constexpr std::size_t kInputBuffer = 128 * 1024;  // compressed bytes per read
constexpr std::size_t kTextBuffer = 64 * 1024;

struct Magic {
    CompressionFormat format;
    std::size_t size;
    unsigned char bytes[kMagicBytes];
};

constexpr Magic kMagics[] = {
    {CompressionFormat::GZIP, 2, {0x1F, 0x8B}},
    {CompressionFormat::BZIP2, 3, {0x42, 0x5A, 0x68}},
    {CompressionFormat::XZ, 6, {0xFD, 0x37, 0x7A, 0x58, 0x5A, 0x00}},
    {CompressionFormat::ZSTD, 4, {0x28, 0xB5, 0x2F, 0xFD}},
};

CompressionFormat detect(const char* head, std::size_t size) {
    for (const Magic& magic : kMagics) {
        if (size >= magic.size && std::memcmp(head, magic.bytes, magic.size) == 0) {
            return magic.format;
        }
    }
    return CompressionFormat::UNKNOWN;
}

void checkReadable(const fs::path& path) {
    const fs::file_status status = fs::status(path);
    if (!fs::exists(status)) {
        throw fs::filesystem_error("Path does not exist", path,
                                   std::make_error_code(std::errc::no_such_file_or_directory));
    }
    if (fs::is_directory(status)) {
        throw fs::filesystem_error("Not a regular file", path,
                                   std::make_error_code(std::errc::is_a_directory));
    }
}

}  // namespace

struct FileReader::Impl {
    // The text stream's buffer: hands large reads straight to Impl::readText.
    class TextBuffer : public std::streambuf {
    public:
        explicit TextBuffer(Impl& owner) : owner_(owner) {}

    protected:
        int_type underflow() override {
            if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
            const std::size_t got = owner_.readText(buffer_.data(), buffer_.size());
            if (got == 0) return traits_type::eof();
            setg(buffer_.data(), buffer_.data(), buffer_.data() + got);
            return traits_type::to_int_type(*gptr());
        }

        std::streamsize xsgetn(char* data, std::streamsize size) override {
            std::streamsize done = 0;
            while (done < size) {
                const std::streamsize buffered = egptr() - gptr();
                if (buffered > 0) {
                    const std::streamsize step = std::min(buffered, size - done);
                    std::memcpy(data + done, gptr(), static_cast<std::size_t>(step));
                    gbump(static_cast<int>(step));
                    done += step;
                } else if (static_cast<std::size_t>(size - done) >= buffer_.size()) {
                    const std::size_t got =
                        owner_.readText(data + done, static_cast<std::size_t>(size - done));
                    if (got == 0) break;
                    done += static_cast<std::streamsize>(got);
                } else if (traits_type::eq_int_type(underflow(), traits_type::eof())) {
                    break;
                }
            }
            return done;
        }

    private:
        Impl& owner_;
        std::array<char, kTextBuffer> buffer_;
    };

    // Boost source over the descriptor, replaying the detection bytes first.
    struct Source {
        using char_type = char;
        using category = io::source_tag;
        Impl* owner;
        std::streamsize read(char* data, std::streamsize size) {
            const std::size_t got = owner->readRaw(data, static_cast<std::size_t>(size));
            return got == 0 ? -1 : static_cast<std::streamsize>(got);
        }
    };

    explicit Impl(const fs::path& filePath)
        : path(filePath), fd(detail::openFile(filePath, O_RDONLY, "reading")) {
        while (headSize < kMagicBytes) {
            const std::size_t got =
                detail::readSome(fd.get(), head + headSize, kMagicBytes - headSize, path);
            if (got == 0) break;
            headSize += got;
        }
        format = detect(head, headSize);
        chooseDecoder();
    }

    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    // Decompresses straight from the file into the caller's buffer.
    class Decoder {
    public:
        virtual ~Decoder() = default;
        // The bytes produced, -1 at the end of the data.
        virtual std::streamsize read(char* data, std::streamsize size) = 0;
    };

    template <typename Filter>
    class FilterDecoder : public Decoder {
    public:
        FilterDecoder(Filter filter, Impl& owner) : filter_(std::move(filter)), source_{&owner} {}
        std::streamsize read(char* data, std::streamsize size) override {
            return filter_.read(source_, data, size);
        }

    private:
        Filter filter_;
        Source source_;
    };

    template <typename Filter>
    void decodeWith(Filter filter) {
        decoder = std::make_unique<FilterDecoder<Filter>>(std::move(filter), *this);
    }

    void chooseDecoder() {
        switch (format) {
            case CompressionFormat::GZIP:
                decodeWith(io::gzip_decompressor(io::zlib::default_window_bits, kInputBuffer));
                break;
            case CompressionFormat::BZIP2:
                decodeWith(io::bzip2_decompressor(false, kInputBuffer));
                break;
            case CompressionFormat::XZ:
                decodeWith(io::lzma_decompressor(io::lzma_params(), kInputBuffer));
                break;
            case CompressionFormat::ZSTD:
                decodeWith(detail::ZstdDecompressor(kInputBuffer));
                break;
            default:
                break;  // plain text: read the descriptor directly
        }
    }

    // Bytes of the file itself.
    std::size_t readRaw(char* data, std::size_t size) {
        if (headPos < headSize) {
            const std::size_t step = std::min(size, headSize - headPos);
            std::memcpy(data, head + headPos, step);
            headPos += step;
            return step;
        }
        try {
            return detail::readSome(fd.get(), data, size, path);
        } catch (const std::exception& error) {
            if (deviceError.empty()) deviceError = error.what();
            throw;
        }
    }

    // Decompressed text; 0 only at its end.
    std::size_t readText(char* data, std::size_t size) {
        if (!decoder) return readRaw(data, size);
        if (decoded) return 0;
        std::streamsize got = 0;
        try {
            got = decoder->read(data, static_cast<std::streamsize>(size));
        } catch (const detail::FileError&) {
            throw;
        } catch (const std::bad_alloc&) {
            throw;
        } catch (const std::exception& error) {
            if (!deviceError.empty()) throw detail::FileError(deviceError);
            throw std::runtime_error(std::string("Corrupt or truncated ") +
                                     compressionName(format) + " data in " +
                                     detail::quoted(path) + " (" + error.what() + ")");
        }
        if (!deviceError.empty()) throw detail::FileError(deviceError);
        if (got > 0) return static_cast<std::size_t>(got);
        decoded = true;
        return 0;
    }

    fs::path path;
    detail::UniqueFd fd;
    char head[kMagicBytes] = {};
    std::size_t headSize = 0;
    std::size_t headPos = 0;
    CompressionFormat format = CompressionFormat::UNKNOWN;
    std::unique_ptr<Decoder> decoder;  // none for plain text
    bool decoded = false;              // the decoder reported the end of the data
    std::string deviceError;
    TextBuffer text{*this};
    std::istream stream{&text};
};

FileReader::FileReader(const fs::path& path) {
    checkReadable(path);
    impl_ = std::make_unique<Impl>(path);
    impl_->stream.exceptions(std::ios::badbit);
}

FileReader::FileReader(FileReader&& other) noexcept = default;
FileReader& FileReader::operator=(FileReader&& other) noexcept = default;
FileReader::~FileReader() = default;

FileReader::Impl& FileReader::impl() const {
    if (!impl_) throw std::logic_error("FileReader has no stream (moved from)");
    return *impl_;
}

FileReader::operator std::istream&() { return impl().stream; }

std::size_t FileReader::read(char* data, std::size_t size) {
    const std::streamsize got = impl().text.sgetn(data, static_cast<std::streamsize>(size));
    return got > 0 ? static_cast<std::size_t>(got) : 0;
}

CompressionFormat FileReader::format() const { return impl().format; }

const fs::path& FileReader::path() const { return impl().path; }

}  // namespace Korvanel::file_formats
