#pragma once

#include "core/files/caller_hooks.hpp"
#include "core/files/decoder.hpp"
#include "core/files/producer_thread.hpp"
#include "core/files/block_buffer.hpp"

#include <cstddef>

namespace Korvanel::file_formats::detail {

// Runs a decoder on a thread of its own, a few blocks ahead of the caller, so
// that decompression and parsing overlap. The caller gets the blocks in
// order; an error of the decoder reaches it after the text decoded before the
// error. The destructor stops and joins the thread, also while it waits for
// input that never comes.
class DecompressionThread {
public:
    // `input` is what `decoder` reads; its reads move to the thread.
    DecompressionThread(Decoder& decoder, RawInput& input);

    // The next block (empty at the end of the text), valid until the next
    // call. While it waits, `caller` checks for an interruption.
    TextBlock next(const CallerHooks& caller);

private:
    static constexpr std::size_t kSlots = 4;

    struct Slot {
        BlockBuffer buffer;
        std::size_t size = 0;
    };

    ProducerThread<Slot> thread_;
};

}  // namespace Korvanel::file_formats::detail
