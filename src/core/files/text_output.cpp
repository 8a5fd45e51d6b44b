#include "core/files/text_output.hpp"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace Korvanel::dimacs::detail {

namespace {

// Room beyond a full block, so that a clause rarely has to grow the buffer.
constexpr std::size_t kHeadroom = 64 * 1024;

}  // namespace

TextOutput::TextOutput(const std::filesystem::path& path, file_formats::CompressionFormat compression,
                       const file_formats::CallerHooks& caller)
    : caller_(caller) {
    // Where a relative path starts is taken here, with the lock held; the
    // path is looked up and the file opened with it released (OutputFile).
    writer_.emplace(path, compression, caller_);
    buffer_.reset(new char[kOutputBlock + kHeadroom]);
    position_ = buffer_.get();
    end_ = position_ + kOutputBlock + kHeadroom;
    // Unwinding from here abandons the file (FileWriter).
    caller_.checkObjectsReadable();
}

TextOutput::~TextOutput() {
    // An unfinished file never passes for a complete one; this never waits.
    if (writer_) writer_->abandon();
}

void TextOutput::grow(std::size_t room) {
    const std::size_t used = static_cast<std::size_t>(position_ - buffer_.get());
    const std::size_t capacity = std::max(used + room, 2 * static_cast<std::size_t>(end_ - buffer_.get()));
    std::unique_ptr<char[]> grown(new char[capacity]);
    std::copy(buffer_.get(), position_, grown.get());
    buffer_ = std::move(grown);
    position_ = buffer_.get() + used;
    end_ = buffer_.get() + capacity;
}

void TextOutput::writeOut() {
    const std::size_t used = static_cast<std::size_t>(position_ - buffer_.get());
    caller_.runUnlocked([&] { writer_->write(buffer_.get(), used); });
    position_ = buffer_.get();
    checkInterruption_();
    caller_.checkObjectsReadable();
}

void TextOutput::finish() {
    writeOut();
    caller_.runUnlocked([this] {
        writer_->close();
        writer_.reset();
    });
}

void throwZeroLiteral(const char* kind, std::size_t index) {
    throw std::invalid_argument(std::string("The ") + kind + " at index " + std::to_string(index) +
                                " holds the literal 0, which cannot be written: DIMACS reads 0 as "
                                "the end of a clause");
}

}  // namespace Korvanel::dimacs::detail
