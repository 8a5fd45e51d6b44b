/*
 * Implements the xz filter's state: a liblzma multi-threaded encoder whose input is borrowed from
 * the caller through supply and advanced by each encode, and whose output fills one owned buffer.
 * write and close in the header alternate encode with drain. drain passes everything between the
 * buffer's start and the encoder's write position to the sink, then outputTaken rewinds the
 * encoder to the whole buffer. The state sits behind a shared_ptr, so copies of the filter drive
 * the same encoder.
 */
#include "core/files/xz_compressor.hpp"

#include "core/files/caller_hooks.hpp"

#include <cstdint>
#include <lzma.h>
#include <new>
#include <stdexcept>
#include <string>

namespace Korvanel::file_formats::detail {

namespace {

constexpr std::uint32_t kPreset = 2;

// Running out of memory becomes std::bad_alloc; any other code appears in the message only as its
// number.
[[noreturn]] void throwLzmaError(lzma_ret code) {
    if (code == LZMA_MEM_ERROR) throw std::bad_alloc();
    throw std::runtime_error("xz: encoder error " + std::to_string(static_cast<int>(code)));
}

}  // namespace

// The destructor's lzma_end also runs when State's constructor throws after stream_ is built.
struct XzCompressor::State::Stream {
    lzma_stream handle = LZMA_STREAM_INIT;
    ~Stream() { lzma_end(&handle); }
};

XzCompressor::XzCompressor(std::size_t bufferSize, std::function<void()> pause)
    : state_(std::make_shared<State>(bufferSize, std::move(pause))) {}

XzCompressor::State::State(std::size_t bufferSize, std::function<void()> pause)
    : stream_(std::make_unique<Stream>()),
      buffer_(new char[bufferSize]),
      capacity_(bufferSize),
      pause_(std::move(pause)) {
    lzma_mt options{};
    options.threads = 1;
    options.block_size = 0;  // the library's choice
    // How long lzma_code may wait for the worker before it returns.
    options.timeout = static_cast<std::uint32_t>(kInterruptionCheckMs);
    options.preset = kPreset;
    options.check = LZMA_CHECK_CRC32;
    if (const lzma_ret code = lzma_stream_encoder_mt(&stream_->handle, &options); code != LZMA_OK) {
        throwLzmaError(code);
    }
    // Gives the encoder the whole buffer as output space before the first encode; drain does the
    // same after each take.
    outputTaken();
}

XzCompressor::State::~State() = default;

void XzCompressor::State::supply(const char* data, std::size_t size) noexcept {
    stream_->handle.next_in = reinterpret_cast<const std::uint8_t*>(data);
    stream_->handle.avail_in = size;
}

bool XzCompressor::State::hasInput() const noexcept { return stream_->handle.avail_in > 0; }

bool XzCompressor::State::encode(bool finish) {
    const lzma_ret code = lzma_code(&stream_->handle, finish ? LZMA_FINISH : LZMA_RUN);
    if (code != LZMA_OK && code != LZMA_STREAM_END) throwLzmaError(code);
    // Runs after every step, including the last one, so a throw from pause can end even a
    // finishing close.
    pause_();
    return code == LZMA_STREAM_END;
}

const char* XzCompressor::State::output() const noexcept { return buffer_.get(); }

std::size_t XzCompressor::State::outputSize() const noexcept {
    // Bytes written since the last take; e.g. capacity 65536 with 60000 still free gives 5536.
    return capacity_ - stream_->handle.avail_out;
}

void XzCompressor::State::outputTaken() noexcept {
    stream_->handle.next_out = reinterpret_cast<std::uint8_t*>(buffer_.get());
    stream_->handle.avail_out = capacity_;
}

}  // namespace Korvanel::file_formats::detail
