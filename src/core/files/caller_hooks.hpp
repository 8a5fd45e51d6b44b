#pragma once

#include <chrono>
#include <functional>

namespace Korvanel::file_formats {

// What a file operation may ask of the code that called it. The defaults do
// nothing: the operation runs straight through and waits as long as it must.
class CallerHooks {
public:
    virtual ~CallerHooks() = default;

    // Runs `work`, which touches none of the caller's objects, with the
    // caller's lock (if it holds one) released meanwhile.
    virtual void runUnlocked(const std::function<void()>& work) const { work(); }

    // Called on the caller's thread, with or without the caller's lock, while
    // the operation waits (on a pipe, on a FIFO's other end, on its
    // decompression thread): every kInterruptionCheckMs and after a wait was
    // cut short by a signal; and between blocks of work that does not wait,
    // at most every kInterruptionCheckMs. It throws to end the operation.
    virtual void checkInterruption() const {}

    // Whether checkInterruption does anything, so that waits wake up for it.
    virtual bool checksInterruption() const { return false; }

    // Called with the caller's lock held where an operation that reads the
    // caller's objects takes up that reading again after it let the lock go
    // (runUnlocked, checkInterruption), since an object may be gone by then.
    // It throws to end the operation.
    virtual void checkObjectsReadable() const {}
};

inline constexpr int kInterruptionCheckMs = 50;

// Hooks that do nothing.
const CallerHooks& noCallerHooks() noexcept;

// Runs a caller's interruption check between blocks of work, at most every
// kInterruptionCheckMs.
class PeriodicInterruptionCheck {
public:
    explicit PeriodicInterruptionCheck(const CallerHooks& caller)
        : caller_(&caller), last_(std::chrono::steady_clock::now()) {}

    void operator()() {
        if (!caller_->checksInterruption()) return;
        const auto now = std::chrono::steady_clock::now();
        if (now - last_ < std::chrono::milliseconds(kInterruptionCheckMs)) return;
        last_ = now;
        caller_->checkInterruption();
    }

private:
    const CallerHooks* caller_;
    std::chrono::steady_clock::time_point last_;
};

}  // namespace Korvanel::file_formats
