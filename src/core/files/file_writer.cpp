#include "core/files/file_writer.hpp"

#include "core/files/descriptor.hpp"
#include "core/files/output_file.hpp"
#include "core/files/xz_compressor.hpp"

#include <boost/iostreams/categories.hpp>
#include <boost/iostreams/filter/bzip2.hpp>
#include <boost/iostreams/filter/gzip.hpp>
#include <boost/iostreams/filter/zstd.hpp>
#include <boost/iostreams/filtering_streambuf.hpp>

#include <array>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>

namespace Korvanel::file_formats {

namespace io = boost::iostreams;
namespace fs = std::filesystem;

namespace {

constexpr std::size_t kChainBuffer = 64 * 1024;
constexpr std::size_t kPlainBuffer = 64 * 1024;

void checkFormat(CompressionFormat format) {
    if (format == CompressionFormat::UNKNOWN) {
        throw std::invalid_argument("Invalid compression format UNKNOWN");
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

    public:
        // Forgets what the buffer holds.
        void drop() noexcept { setp(buffer_.data(), buffer_.data() + buffer_.size()); }

    protected:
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

    // Boost sink over the descriptor. Once the write is abandoned, whatever
    // a compressor still emits is dropped.
    struct Sink {
        using char_type = char;
        using category = io::sink_tag;
        Impl* owner;
        std::streamsize write(const char* data, std::streamsize size) {
            if (!owner->abandoned) owner->writeRaw(data, static_cast<std::size_t>(size));
            return size;
        }
    };

    Impl(const fs::path& filePath, CompressionFormat compression, const CallerHooks& caller)
        : path(filePath), format(compression), wait{&caller}, checkInterruption(caller), output(filePath, wait) {
        pushCompressor(compression);
        stream.rdbuf(compressed ? static_cast<std::streambuf*>(&chain) : &plain);
        stream.exceptions(std::ios::badbit);
    }

    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    // Unwinding abandons the file; otherwise it is completed, quietly.
    ~Impl() {
        if (std::uncaught_exceptions() > exceptionsAtStart) {
            abandon();
            return;
        }
        try {
            close();
        } catch (...) {
        }
    }

    void pushCompressor(CompressionFormat format) {
        switch (format) {
            case CompressionFormat::GZIP: chain.push(io::gzip_compressor(), kChainBuffer); break;
            case CompressionFormat::BZIP2: chain.push(io::bzip2_compressor(), kChainBuffer); break;
            case CompressionFormat::XZ:
                chain.push(detail::XzCompressor(kChainBuffer, [this] { pause(); }), kChainBuffer);
                break;
            case CompressionFormat::ZSTD: chain.push(io::zstd_compressor(), kChainBuffer); break;
            default: return;
        }
        chain.push(Sink{this}, kChainBuffer);
        compressed = true;
    }

    // The first failure of the file itself (an I/O error, or the caller's
    // interruption during a wait) ends all writing: every later write fails
    // with it at once.
    void writeRaw(const char* data, std::size_t size) {
        if (sinkError) std::rethrow_exception(sinkError);
        try {
            output.write(data, size);
            sentAny = sentAny || size > 0;
        } catch (...) {
            sinkError = std::current_exception();
            throw;
        }
    }

    // Between steps of a compressor that may wait for its worker thread: the
    // caller's interruption check, whose exception ends all writing.
    void pause() {
        try {
            checkInterruption();
        } catch (...) {
            sinkError = std::current_exception();
            throw;
        }
    }

    // Puts the file in place; that may wait for another write of this process
    // into the same file, and the caller's interruption then comes through as
    // it was thrown.
    void commitOutput() {
        try {
            output.commit();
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
        } catch (const detail::FileError&) {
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
        if (finished) return;
        try {
            if (compressed) {
                chain.pop();  // flushes, writes the compressor's trailer, drops the sink
            } else {
                plain.flushBuffer();
            }
            if (sinkError) std::rethrow_exception(sinkError);
            commitOutput();
        } catch (...) {
            abandon();
            rethrowNamed();
        }
        finished = true;
        stream.rdbuf(&closedBuffer);
    }

    // Stops the write without writing or waiting for anything more: the
    // compressor is dropped unfinished, and the file with it (OutputFile).
    void abandon() noexcept {
        if (finished) return;
        finished = true;
        abandoned = true;
        try {
            chain.set_auto_close(false);  // popping then closes nothing
            while (!chain.empty()) chain.pop();
        } catch (...) {
        }
        plain.drop();
        output.abandon(sentAny ? std::string_view() : magicBytes(format));
        stream.rdbuf(&closedBuffer);
    }

    const int exceptionsAtStart = std::uncaught_exceptions();
    fs::path path;
    CompressionFormat format;
    detail::Wait wait;
    PeriodicInterruptionCheck checkInterruption;
    detail::OutputFile output;
    bool compressed = false;
    bool sentAny = false;  // a byte reached the file
    bool finished = false;   // closed or abandoned
    bool abandoned = false;
    std::exception_ptr sinkError;
    io::filtering_streambuf<io::output> chain;
    PlainBuffer plain{*this};
    ClosedBuffer closedBuffer;
    std::ostream stream{nullptr};
};

FileWriter::FileWriter(const fs::path& path, CompressionFormat format, const CallerHooks& caller) {
    checkFormat(format);
    impl_ = std::make_unique<Impl>(path, format, caller);
}

FileWriter::FileWriter(FileWriter&& other) noexcept = default;

FileWriter& FileWriter::operator=(FileWriter&& other) noexcept {
    if (this != &other) {
        if (impl_) {
            try {
                impl_->close();
            } catch (...) {
                // The target's file is abandoned; nothing to report here.
            }
        }
        impl_ = std::move(other.impl_);
    }
    return *this;
}

FileWriter::~FileWriter() = default;

FileWriter::Impl& FileWriter::impl() const {
    if (!impl_) throw std::logic_error("FileWriter has no stream (moved from)");
    return *impl_;
}

FileWriter::operator std::ostream&() { return impl().stream; }

void FileWriter::write(const char* data, std::size_t size) { impl().write(data, size); }

void FileWriter::close() { impl().close(); }

void FileWriter::abandon() noexcept {
    if (impl_) impl_->abandon();
}

const fs::path& FileWriter::path() const { return impl().path; }

}  // namespace Korvanel::file_formats
