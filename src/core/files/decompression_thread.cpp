#include "core/files/decompression_thread.hpp"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <pthread.h>
#include <sys/eventfd.h>
#include <system_error>
#include <unistd.h>

namespace Korvanel::file_formats::detail {

namespace {

// Blocks every asynchronous signal in the calling thread while it lives, so a
// thread started meanwhile never takes one (they go to the caller's threads,
// where the interpreter and the interrupt watch expect them).
class AsyncSignalsBlocked {
public:
    AsyncSignalsBlocked() noexcept {
        sigset_t blocked;
        sigfillset(&blocked);
        for (const int synchronous : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT, SIGSYS}) {
            sigdelset(&blocked, synchronous);
        }
        pthread_sigmask(SIG_BLOCK, &blocked, &previous_);
    }
    ~AsyncSignalsBlocked() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
    AsyncSignalsBlocked(const AsyncSignalsBlocked&) = delete;
    AsyncSignalsBlocked& operator=(const AsyncSignalsBlocked&) = delete;

private:
    sigset_t previous_;
};

UniqueFd makeStopFd() {
    const int fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (fd < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
    return UniqueFd(fd);
}

}  // namespace

DecompressionThread::DecompressionThread(Decoder& decoder, RawInput& input)
    : decoder_(decoder), stopFd_(makeStopFd()) {
    input.setWait(Wait{nullptr, stopFd_.get()});
    const AsyncSignalsBlocked blocked;
    thread_ = std::thread([this] { run(); });
}

DecompressionThread::~DecompressionThread() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    freed_.notify_all();
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(stopFd_.get(), &one, sizeof one);
    thread_.join();
}

void DecompressionThread::run() noexcept {
    for (std::size_t fill = 0;; ++fill) {
        Slot* slot;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            freed_.wait(lock, [this] { return stop_ || ready_ + (held_ ? 1 : 0) < kSlots; });
            if (stop_) return;
            slot = &slots_[writeIndex_];
        }
        std::size_t size = 0;
        bool last = false;
        std::exception_ptr error;
        try {
            slot->buffer.reserve(blockCapacity(fill, 0));
            const std::size_t capacity = slot->buffer.capacity();
            while (size < capacity) {
                const std::size_t got = decoder_.read(slot->buffer.data() + size, capacity - size);
                if (got == 0) {
                    last = true;
                    break;
                }
                size += got;
            }
        } catch (const StopRequested&) {
            return;
        } catch (...) {
            error = std::current_exception();
            last = true;
        }
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            if (stop_) return;
            slot->size = size;
            slot->last = last;
            slot->error = error;
            writeIndex_ = (writeIndex_ + 1) % kSlots;
            ++ready_;
        }
        filled_.notify_one();
        if (last) return;
    }
}

void DecompressionThread::awaitFilled(std::unique_lock<std::mutex>& lock, const CallerHooks& caller) {
    const auto hasBlock = [this] { return ready_ > 0; };
    if (!caller.checksInterruption()) {
        filled_.wait(lock, hasBlock);
        return;
    }
    while (!filled_.wait_for(lock, std::chrono::milliseconds(kInterruptionCheckMs), hasBlock)) {
        lock.unlock();
        caller.checkInterruption();
        lock.lock();
    }
}

TextBlock DecompressionThread::next(const CallerHooks& caller) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (held_) {
        held_ = false;
        readIndex_ = (readIndex_ + 1) % kSlots;
        freed_.notify_one();
    }
    if (!finished_) {
        awaitFilled(lock, caller);
        Slot& slot = slots_[readIndex_];
        --ready_;
        held_ = true;
        if (slot.last) {
            finished_ = true;
            pendingError_ = std::move(slot.error);
            slot.error = nullptr;
        }
        if (slot.size > 0) return TextBlock{slot.buffer.data(), slot.size};
    }
    if (pendingError_) {
        const std::exception_ptr error = std::move(pendingError_);
        pendingError_ = nullptr;
        std::rethrow_exception(error);
    }
    return TextBlock{};
}

}  // namespace Korvanel::file_formats::detail
