#include "core/files/file_reader.hpp"

#include "core/files/decoder.hpp"
#include "core/files/decompression_thread.hpp"
#include "core/files/descriptor.hpp"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <system_error>

namespace Korvanel::file_formats {

namespace fs = std::filesystem;

namespace {

// Files up to this size are read and decompressed on the caller's thread:
// starting a thread would cost more than it saves.
constexpr std::size_t kSmallFile = 64 * 1024;
constexpr std::size_t kSmallFirstBlock = 4096;
// A small compressed file may still expand to gigabytes. Once its text has
// passed this, the rest is decoded with the caller's lock released. The
// blocks up to here (at most 124 KiB of text) decode in a few milliseconds,
// less than the lock may take to come back when other threads want it, so
// tiny files never release it.
constexpr std::size_t kTextDecodedLocked = 64 * 1024;

// How much text past a text error is decoded to look for damage: more than
// the largest check block the writer makes (xz: 6 MiB at preset 2).
constexpr std::size_t kDamageLookahead = std::size_t{8} << 20;

// The formats in the order their first bytes are tested.
constexpr CompressionFormat kDetected[] = {CompressionFormat::GZIP, CompressionFormat::BZIP2,
                                           CompressionFormat::XZ, CompressionFormat::ZSTD};

CompressionFormat detect(const char* head, std::size_t size) {
    for (const CompressionFormat format : kDetected) {
        const std::string_view magic = magicBytes(format);
        static_assert(detail::RawInput::kHeadBytes >= 6);
        if (size >= magic.size() && std::memcmp(head, magic.data(), magic.size()) == 0) return format;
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

bool isCompressed(CompressionFormat format) {
    return format != CompressionFormat::NONE && format != CompressionFormat::UNKNOWN;
}

}  // namespace

struct FileReader::Impl {
    // The text stream's buffer: its get area is the current block.
    class TextBuffer : public std::streambuf {
    public:
        explicit TextBuffer(Impl& owner) : owner_(owner) {}

        // The unread rest of the current block, else the next block.
        TextBlock take() {
            if (gptr() < egptr()) {
                const TextBlock rest{gptr(), static_cast<std::size_t>(egptr() - gptr())};
                setg(egptr(), egptr(), egptr());
                return rest;
            }
            return owner_.fetch();
        }

    protected:
        int_type underflow() override {
            if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
            const TextBlock block = owner_.fetch();
            if (block.size == 0) return traits_type::eof();
            setg(block.data, block.data, block.data + block.size);
            return traits_type::to_int_type(*gptr());
        }

    private:
        Impl& owner_;
    };

    Impl(const fs::path& filePath, const CallerHooks& hooks)
        : path(filePath),
          caller(&hooks),
          input(filePath, detail::openFile(filePath, O_RDONLY, "reading", detail::Wait{&hooks}),
                detail::Wait{&hooks}),
          format(detect(input.head(), input.headSize())),
          decoder(detail::makeDecoder(format, input)) {
        if (isCompressed(format) && !isSmall()) {
            thread = std::make_unique<detail::DecompressionThread>(*decoder, input);
        }
        stream.exceptions(std::ios::badbit);
    }

    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    bool isSmall() const { return !input.mayWait() && input.knownSize() <= kSmallFile; }

    void reportDamageAhead() {
        if (!isCompressed(format)) return;
        for (std::size_t seen = 0; seen < kDamageLookahead;) {
            const TextBlock block = text.take();
            if (block.size == 0) return;
            seen += block.size;
        }
    }

    void moveToHelperThread(const CallerHooks& hooks, int stopFd) {
        caller = &hooks;
        checkInterruption = PeriodicInterruptionCheck(hooks);
        if (!thread) input.setWait(detail::Wait{&hooks, stopFd});
    }

    // The next block of text from the thread, or decoded on this thread.
    TextBlock fetch() {
        checkInterruption();
        if (thread) return thread->next(*caller);
        if (ended) return TextBlock{};
        // Plain text from a regular file needs no more room than the file;
        // a small compressed file starts with small blocks.
        if (!isCompressed(format) && !input.mayWait()) {
            buffer.reserve(std::min(detail::blockCapacity(fills++), input.knownSize() + 1));
        } else {
            const std::size_t first = isSmall() ? kSmallFirstBlock : detail::kFirstBlock;
            buffer.reserve(detail::blockCapacity(fills++, first));
        }
        const std::size_t got = decodeBlock();
        if (got == 0) {
            ended = true;
            return TextBlock{};
        }
        return TextBlock{buffer.data(), got};
    }

    // Fills the buffer on this thread; returns the bytes of text it got.
    std::size_t decodeBlock() {
        std::size_t got = 0;
        const auto decode = [this, &got] { got = decoder->read(buffer.data(), buffer.capacity()); };
        if (isCompressed(format) && decoded >= kTextDecodedLocked) {
            caller->runUnlocked(decode);
        } else {
            decode();
        }
        decoded += got;
        return got;
    }

    fs::path path;
    const CallerHooks* caller;
    PeriodicInterruptionCheck checkInterruption{*caller};
    detail::RawInput input;
    CompressionFormat format;
    std::unique_ptr<detail::Decoder> decoder;
    detail::BlockBuffer buffer;  // the current block when there is no thread
    std::size_t fills = 0;
    std::size_t decoded = 0;  // bytes of text decoded on this thread
    bool ended = false;
    // Declared after what it uses, so that it is stopped and joined first.
    std::unique_ptr<detail::DecompressionThread> thread;
    TextBuffer text{*this};
    std::istream stream{&text};
};

FileReader::FileReader(const fs::path& path, const CallerHooks& caller) {
    checkReadable(path);
    impl_ = std::make_unique<Impl>(path, caller);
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

TextBlock FileReader::nextBlock() { return impl().text.take(); }

bool FileReader::isSmall() const { return impl().isSmall(); }

void FileReader::reportDamageAhead() { impl().reportDamageAhead(); }

void FileReader::moveToHelperThread(const CallerHooks& hooks, int stopFd) {
    impl().moveToHelperThread(hooks, stopFd);
}

CompressionFormat FileReader::format() const { return impl().format; }

const fs::path& FileReader::path() const { return impl().path; }

}  // namespace Korvanel::file_formats
