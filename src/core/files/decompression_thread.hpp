#pragma once

#include "core/files/caller_hooks.hpp"
#include "core/files/decoder.hpp"
#include "core/files/descriptor.hpp"
#include "core/files/text_block.hpp"

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <thread>

namespace Korvanel::file_formats::detail {

// Runs a decoder on a thread of its own, filling a small ring of blocks ahead
// of the caller, so that decompression and parsing overlap. The caller gets
// the blocks in order; an error of the thread reaches it after the blocks
// decoded before the error. The destructor stops and joins the thread, also
// when the thread waits for input that never comes.
class DecompressionThread {
public:
    // `input` is what `decoder` reads; its reads move to the thread.
    DecompressionThread(Decoder& decoder, RawInput& input);
    ~DecompressionThread();
    DecompressionThread(const DecompressionThread&) = delete;
    DecompressionThread& operator=(const DecompressionThread&) = delete;

    // The next block (empty at the end of the text), valid until the next
    // call. While it waits, `caller` checks for an interruption.
    TextBlock next(const CallerHooks& caller);

private:
    static constexpr std::size_t kSlots = 4;

    struct Slot {
        BlockBuffer buffer;
        std::size_t size = 0;
        bool last = false;         // nothing follows this block
        std::exception_ptr error;  // raised after this block
    };

    void run() noexcept;
    // Waits until the thread has published a slot.
    void awaitFilled(std::unique_lock<std::mutex>& lock, const CallerHooks& caller);

    Decoder& decoder_;
    UniqueFd stopFd_;  // an eventfd, readable once the thread must stop
    Slot slots_[kSlots];
    std::mutex mutex_;
    std::condition_variable filled_;  // the thread published a slot
    std::condition_variable freed_;   // the caller gave a slot back, or stop
    std::size_t readIndex_ = 0;       // the caller's next (or held) slot
    std::size_t writeIndex_ = 0;      // the thread's next slot
    std::size_t ready_ = 0;           // filled slots not yet taken
    bool held_ = false;               // the caller holds slot readIndex_
    bool finished_ = false;           // the caller took the last slot
    std::exception_ptr pendingError_; // raised at the caller's next call
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace Korvanel::file_formats::detail
