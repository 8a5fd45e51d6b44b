#include "core/files/file_writer.hpp"

#include "core/files/descriptor.hpp"

#include <boost/iostreams/categories.hpp>
#include <boost/iostreams/filter/bzip2.hpp>
#include <boost/iostreams/filter/gzip.hpp>
#include <boost/iostreams/filter/lzma.hpp>
#include <boost/iostreams/filter/zstd.hpp>
#include <boost/iostreams/filtering_streambuf.hpp>

#include <array>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <system_error>

namespace Korvanel::file_formats {

namespace io = boost::iostreams;
namespace fs = std::filesystem;

namespace {

constexpr std::size_t kChainBuffer = 64 * 1024;
constexpr std::size_t kPlainBuffer = 64 * 1024;

void checkWritable(const fs::path& path, CompressionFormat format) {
    if (format == CompressionFormat::UNKNOWN) {
        throw std::invalid_argument("Invalid compression format UNKNOWN");
    }
    const fs::path parent = path.parent_path();
    if (!parent.empty() && !fs::exists(fs::status(parent))) {
        throw fs::filesystem_error("Parent directory does not exist", parent,
                                   std::make_error_code(std::errc::no_such_file_or_directory));
    }
}

}  // namespace

struct FileWriter::Impl {
    // Buffer of the uncompressed stream; large writes go straight to the file.
    class PlainBuffer : public std::streambuf {
    public:
        explicit PlainBuffer(Impl& owner) : owner_(owner) {
            setp(buffer_.data(), buffer_.data() + buffer_.size());
        }

        void flushBuffer() {
            const std::size_t pending = static_cast<std::size_t>(pptr() - pbase());
            setp(buffer_.data(), buffer_.data() + buffer_.size());
            if (pending > 0) owner_.writeRaw(buffer_.data(), pending);
        }

    protected:
        int_type overflow(int_type c) override {
            flushBuffer();
            if (!traits_type::eq_int_type(c, traits_type::eof())) {
                *pptr() = traits_type::to_char_type(c);
                pbump(1);
            }
            return traits_type::not_eof(c);
        }

        int sync() override {
            flushBuffer();
            return 0;
        }

        std::streamsize xsputn(const char* data, std::streamsize size) override {
            const auto length = static_cast<std::size_t>(size);
            if (length < static_cast<std::size_t>(epptr() - pptr())) {
                std::memcpy(pptr(), data, length);
                pbump(static_cast<int>(length));
            } else {
                flushBuffer();
                if (length < buffer_.size()) {
                    std::memcpy(pptr(), data, length);
                    pbump(static_cast<int>(length));
                } else {
                    owner_.writeRaw(data, length);
                }
            }
            return size;
        }

    private:
        Impl& owner_;
        std::array<char, kPlainBuffer> buffer_;
    };

    // Stream buffer of a closed writer: every write is a usage error.
    class ClosedBuffer : public std::streambuf {
    protected:
        int_type overflow(int_type) override { throw std::logic_error("FileWriter is closed"); }
    };

    // Boost sink over the descriptor.
    struct Sink {
        using char_type = char;
        using category = io::sink_tag;
        Impl* owner;
        std::streamsize write(const char* data, std::streamsize size) {
            owner->writeRaw(data, static_cast<std::size_t>(size));
            return size;
        }
    };

    Impl(const fs::path& filePath, CompressionFormat format, const CallerHooks& caller)
        : path(filePath),
          wait{&caller},
          file(detail::openFile(filePath, O_WRONLY | O_CREAT | O_TRUNC, "writing", wait)) {
        pushCompressor(format);
        stream.rdbuf(compressed ? static_cast<std::streambuf*>(&chain) : &plain);
        stream.exceptions(std::ios::badbit);
    }

    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    ~Impl() {
        try {
            close();
        } catch (...) {
            // An unclosed writer completes its file quietly.
        }
    }

    void pushCompressor(CompressionFormat format) {
        switch (format) {
            case CompressionFormat::GZIP: chain.push(io::gzip_compressor(), kChainBuffer); break;
            case CompressionFormat::BZIP2: chain.push(io::bzip2_compressor(), kChainBuffer); break;
            case CompressionFormat::XZ: chain.push(io::lzma_compressor(), kChainBuffer); break;
            case CompressionFormat::ZSTD: chain.push(io::zstd_compressor(), kChainBuffer); break;
            default: return;
        }
        chain.push(Sink{this}, kChainBuffer);
        compressed = true;
    }

    // The first failure of the file itself (an I/O error, or the caller's
    // interruption during a wait) ends all writing: every later write fails
    // with it at once, so that closing after it never waits again.
    void writeRaw(const char* data, std::size_t size) {
        if (sinkError) std::rethrow_exception(sinkError);
        try {
            detail::writeAll(file, data, size, path, wait);
        } catch (...) {
            sinkError = std::current_exception();
            throw;
        }
    }

    // Inside a catch block: a failure of the file comes through as it was
    // thrown; a compressor's error is named after the file.
    [[noreturn]] void rethrowNamed() const {
        if (sinkError) std::rethrow_exception(sinkError);
        try {
            throw;
        } catch (const std::bad_alloc&) {
            throw;
        } catch (const std::exception& error) {
            throw std::runtime_error("Error writing " + detail::quoted(path) + ": " + error.what());
        }
    }

    void write(const char* data, std::size_t size) {
        std::streambuf& buffer = *stream.rdbuf();
        std::streamsize put = 0;
        try {
            put = buffer.sputn(data, static_cast<std::streamsize>(size));
        } catch (...) {
            rethrowNamed();
        }
        if (sinkError) std::rethrow_exception(sinkError);
        if (put != static_cast<std::streamsize>(size)) {
            throw detail::FileError("Error writing " + detail::quoted(path));
        }
    }

    void close() {
        if (closed) return;
        closed = true;
        struct Detach {
            Impl& owner;
            ~Detach() { owner.stream.rdbuf(&owner.closedBuffer); }
        } detach{*this};
        try {
            if (compressed) {
                chain.pop();  // flushes, writes the compressor's trailer, drops the sink
            } else {
                plain.flushBuffer();
            }
        } catch (...) {
            rethrowNamed();
        }
        if (sinkError) std::rethrow_exception(sinkError);
        if (const int error = file.fd.close(); error != 0) {
            throw detail::FileError("Error closing " + detail::quoted(path) + ": " +
                                    std::generic_category().message(error));
        }
    }

    fs::path path;
    detail::Wait wait;
    detail::OpenFile file;
    bool compressed = false;
    bool closed = false;
    std::exception_ptr sinkError;
    io::filtering_streambuf<io::output> chain;
    PlainBuffer plain{*this};
    ClosedBuffer closedBuffer;
    std::ostream stream{nullptr};
};

FileWriter::FileWriter(const fs::path& path, CompressionFormat format, const CallerHooks& caller) {
    checkWritable(path, format);
    impl_ = std::make_unique<Impl>(path, format, caller);
}

FileWriter::FileWriter(FileWriter&& other) noexcept = default;
FileWriter& FileWriter::operator=(FileWriter&& other) noexcept = default;
FileWriter::~FileWriter() = default;

FileWriter::Impl& FileWriter::impl() const {
    if (!impl_) throw std::logic_error("FileWriter has no stream (moved from)");
    return *impl_;
}

FileWriter::operator std::ostream&() { return impl().stream; }

void FileWriter::write(const char* data, std::size_t size) { impl().write(data, size); }

void FileWriter::close() { impl().close(); }

const fs::path& FileWriter::path() const { return impl().path; }

}  // namespace Korvanel::file_formats
