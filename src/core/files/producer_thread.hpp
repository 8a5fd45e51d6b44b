#pragma once

#include "core/files/caller_hooks.hpp"
#include "core/files/descriptor.hpp"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace Korvanel::file_formats::detail {

inline constexpr std::size_t kCacheLine = 64;

// Starts `body` on a new thread that takes no asynchronous signal (they stay
// with the caller's threads, where the interpreter and the interrupt watch
// expect them).
std::thread startQuietThread(std::function<void()> body);

// An eventfd that becomes readable once signalled; for waits in poll().
UniqueFd makeEventFd();
void signalEventFd(int fd) noexcept;

// A thread that fills a small ring of slots ahead of its consumer: the
// producer takes a free slot (acquire), fills it and hands it over (publish);
// the consumer takes the slots in order (next). An exception of the producer
// reaches the consumer after every slot published before it. The destructor
// stops the producer (its waits throw StopRequested) and joins it.
template <typename Slot>
class ProducerThread {
public:
    using Produce = std::function<void(ProducerThread&)>;

    ProducerThread(std::size_t slots, Produce produce)
        : slots_(slots), stopFd_(makeEventFd()), stopHooks_(stop_) {
        thread_ = startQuietThread([this, produce = std::move(produce)] { run(produce); });
    }

    ~ProducerThread() {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        freed_.notify_all();
        signalEventFd(stopFd_.get());
        thread_.join();
    }

    ProducerThread(const ProducerThread&) = delete;
    ProducerThread& operator=(const ProducerThread&) = delete;

    // ---- on the producer's thread ----

    // A free slot, as the producer left it last time; waits for one.
    Slot& acquire() {
        std::unique_lock<std::mutex> lock(mutex_);
        freed_.wait(lock, [this] { return stop_ || ready_ + (held_ ? 1 : 0) < slots_.size(); });
        if (stop_) throw StopRequested{};
        return slots_[writeIndex_].slot;
    }

    // Hands the acquired slot to the consumer.
    void publish() {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            writeIndex_ = (writeIndex_ + 1) % slots_.size();
            ++ready_;
        }
        filled_.notify_one();
    }

    // Readable once the producer must stop, for its waits in poll().
    int stopFd() const noexcept { return stopFd_.get(); }
    // Checks that throw StopRequested once the producer must stop, for its
    // waits on other threads.
    const CallerHooks& stopHooks() const noexcept { return stopHooks_; }

    // ---- on the consumer's thread ----

    // The next slot, valid until the next call; nullptr after the last. While
    // it waits, `caller` checks for an interruption.
    Slot* next(const CallerHooks& caller) {
        std::unique_lock<std::mutex> lock(mutex_);
        if (held_) {
            held_ = false;
            readIndex_ = (readIndex_ + 1) % slots_.size();
            freed_.notify_one();
        }
        awaitSlot(lock, caller);
        if (ready_ == 0) {
            if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
            return nullptr;
        }
        --ready_;
        held_ = true;
        return &slots_[readIndex_].slot;
    }

private:
    // A slot on cache lines of its own: the producer writes into one slot
    // clause by clause while the consumer reads the one before it, and slots
    // sharing a line would make each stall the other.
    struct alignas(kCacheLine) Padded {
        Slot slot;
    };

    // Throws StopRequested once the producer must stop.
    class StopHooks final : public CallerHooks {
    public:
        explicit StopHooks(const std::atomic<bool>& stop) : stop_(stop) {}
        void checkInterruption() const override {
            if (stop_.load()) throw StopRequested{};
        }
        bool checksInterruption() const override { return true; }

    private:
        const std::atomic<bool>& stop_;
    };

    void run(const Produce& produce) noexcept {
        std::exception_ptr error;
        try {
            produce(*this);
        } catch (const StopRequested&) {
        } catch (...) {
            error = std::current_exception();
        }
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            ended_ = true;
            error_ = error;
        }
        filled_.notify_one();
    }

    void awaitSlot(std::unique_lock<std::mutex>& lock, const CallerHooks& caller) {
        const auto done = [this] { return ready_ > 0 || ended_; };
        if (!caller.checksInterruption()) {
            filled_.wait(lock, done);
            return;
        }
        while (!filled_.wait_for(lock, std::chrono::milliseconds(kInterruptionCheckMs), done)) {
            lock.unlock();
            caller.checkInterruption();
            lock.lock();
        }
    }

    std::vector<Padded> slots_;
    UniqueFd stopFd_;
    std::mutex mutex_;
    std::condition_variable filled_;  // a slot was published, or the producer ended
    std::condition_variable freed_;   // the consumer gave a slot back, or stop
    std::size_t readIndex_ = 0;       // the consumer's next (or held) slot
    std::size_t writeIndex_ = 0;      // the producer's next slot
    std::size_t ready_ = 0;           // published slots not yet taken
    bool held_ = false;               // the consumer holds slot readIndex_
    bool ended_ = false;              // the producer returned or failed
    std::exception_ptr error_;        // its failure, raised after the last slot
    std::atomic<bool> stop_{false};
    StopHooks stopHooks_;
    std::thread thread_;
};

}  // namespace Korvanel::file_formats::detail
