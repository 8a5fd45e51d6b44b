/*
 * Implements the zstd filter's state: a decompression context plus one owned input buffer, which
 * read in the header fills from the source and supply marks as unread from its start. decompress
 * feeds the unread part to ZSTD_decompressStream, keeping the new position and zstd's hint. Once
 * the source ends, drain uses that hint to tell a completed last frame from a cut-off one. close
 * calls reset so that the filter can start a new stream.
 */
#include "core/files/zstd_decompressor.hpp"

#include <stdexcept>
#include <string>
#include <zstd.h>

namespace Korvanel::file_formats::detail {

struct ZstdDecompressor::State::Context {
    ZSTD_DCtx* handle = ZSTD_createDCtx();
    Context() {
        // A null context from zstd means allocation failed, so no other member ever sees a null
        // handle.
        if (handle == nullptr) throw std::bad_alloc();
    }
    ~Context() { ZSTD_freeDCtx(handle); }
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;
};

ZstdDecompressor::ZstdDecompressor(std::size_t bufferSize)
    : state_(std::make_shared<State>(bufferSize)) {}

ZstdDecompressor::State::State(std::size_t bufferSize)
    : context_(std::make_unique<Context>()),
      input_(new char[bufferSize]),
      capacity_(bufferSize) {}

ZstdDecompressor::State::~State() = default;

char* ZstdDecompressor::State::inputBuffer() noexcept { return input_.get(); }

std::streamsize ZstdDecompressor::State::inputCapacity() const noexcept {
    return static_cast<std::streamsize>(capacity_);
}

void ZstdDecompressor::State::supply(std::size_t size) noexcept {
    inputPos_ = 0;
    inputSize_ = size;
    if (size > 0) sawData_ = true;
}

std::size_t ZstdDecompressor::State::decompress(char* data, std::size_t size) {
    ZSTD_outBuffer out{data, size, 0};
    ZSTD_inBuffer in{input_.get(), inputSize_, inputPos_};
    const std::size_t result = ZSTD_decompressStream(context_->handle, &out, &in);
    // Stored before the error check, so input that was consumed stays counted even when the call
    // throws.
    inputPos_ = in.pos;
    if (ZSTD_isError(result)) {
        throw std::runtime_error(std::string("zstd: ") + ZSTD_getErrorName(result));
    }
    // zstd returns 0 once a frame is fully decoded and flushed; while a frame is still open it
    // returns a nonzero hint.
    frameRemaining_ = result;
    return out.pos;
}

std::size_t ZstdDecompressor::State::drain(char* data, std::size_t size) {
    if (sawData_ && frameRemaining_ == 0) return 0;
    // With no input left, decompress only flushes what the decoder still holds.
    const std::size_t step = sawData_ ? decompress(data, size) : 0;
    // Example: an empty source leaves sawData_ false, giving 0 and this throw; a source cut
    // mid-frame keeps frameRemaining_ nonzero until a flush yields nothing.
    if (step == 0) throw std::runtime_error("zstd: unexpected end of compressed data");
    return step;
}

void ZstdDecompressor::State::reset() noexcept {
    ZSTD_DCtx_reset(context_->handle, ZSTD_reset_session_only);
    inputPos_ = inputSize_ = 0;
    // Set back to nonzero so that a new stream is not taken as already complete.
    frameRemaining_ = 1;
    inputEnded_ = sawData_ = false;
}

}  // namespace Korvanel::file_formats::detail
