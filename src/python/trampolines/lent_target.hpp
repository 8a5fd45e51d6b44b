#pragma once

// The target of a stand-in for a container lent for one call (see
// LentContainer), which its owner frees when the call ends. Native code that
// kept the stand-in may be running one of its operations on another thread
// at that moment, with the interpreter lock released. So every operation
// reaches the target through a Use, which counts it for as long as it runs,
// and the end of the call refuses every later use (cut_off) and waits until
// the running ones have ended (await_ended): the target is never read or
// written once its owner may free it.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace korvanel_python {

namespace detail {
// One per thread: its address tells a thread from the others without a call.
inline thread_local char threadMark __attribute__((tls_model("initial-exec")));
}  // namespace detail

// The operations running through one stand-in on threads other than the
// call's own: one atomic word, the count in its low bits and the cut-off in
// its top bit. Starting and ending such an operation cost an atomic operation
// each; only the end of the call, when operations are still running, waits
// (on a condition variable). An operation on the thread of the call is not
// counted: it runs in frames that the call encloses, so it ends before the
// call does, and one that starts later finds the cut-off that this thread
// made itself. The module is built for size: the paths of every operation
// are inlined by force.
//
// A child that the call's thread forks has that thread alone, so none of the
// operations counted: there the count starts again at zero. For that, every
// thread lists its calls that are not cut off yet. Nobody locks mutex_ before
// the cut-off, so no other thread held it at the fork.
class RunningUses {
public:
    // Made on the thread of the call.
    RunningUses() noexcept : callThread_(&detail::threadMark) { list(); }
    RunningUses(const RunningUses &) = delete;
    RunningUses &operator=(const RunningUses &) = delete;
    ~RunningUses() { unlist(); }

    // Registers an operation that starts, and says whether it was counted;
    // throws the RuntimeError "An object lent to a Python method is used
    // after the call ended" once cut off.
    [[gnu::always_inline]] bool enter() {
        uint32_t state = state_.load(std::memory_order_relaxed);
        if (&detail::threadMark == callThread_) {
            if (state & kCutOff) throw_ended();
            return false;
        }
        do {
            if (state & kCutOff) throw_ended();
        } while (!state_.compare_exchange_weak(state, state + 1));
        return true;
    }

    // Ends a counted operation. Once cut off, the last one wakes the waiter,
    // and nothing here is touched after that.
    [[gnu::always_inline]] void leave() noexcept {
        if (state_.fetch_sub(1) == (kCutOff | 1)) wake();
    }

    // Throws the RuntimeError once cut off.
    void check() const {
        if (state_.load() & kCutOff) throw_ended();
    }

    // Refuses every later operation; on the thread of the call.
    void cut_off() noexcept;

    // After cut_off: waits until the running operations have ended, with the
    // interpreter lock released meanwhile if the calling thread holds it: an
    // operation of the target may need it to end (one that calls into
    // Python), and otherwise runs on without waiting for anything this
    // thread holds.
    void await_ended() noexcept;

private:
    [[noreturn]] static void throw_ended();
    void wake() noexcept;

    // The calling thread's list of calls that are not cut off yet.
    void list() noexcept;
    void unlist() noexcept;
    static void forget_other_threads() noexcept;
    static thread_local RunningUses *innermostListed_;

    static constexpr uint32_t kCutOff = uint32_t{1} << 31;
    const char *const callThread_;
    std::atomic<uint32_t> state_{0};
    std::mutex mutex_;
    std::condition_variable ended_;
    bool allEnded_ = false;
    bool wakeDue_ = false;  // operations ran at the cut-off
    bool listed_ = false;
    RunningUses *outer_ = nullptr;  // listed before this one
    RunningUses *inner_ = nullptr;  // listed after this one
};

template <class Interface>
class LentTarget {
public:
    explicit LentTarget(Interface &target) noexcept : target_(&target) {}

    // From now on every operation throws instead of reaching the target.
    void detach() noexcept { uses_.cut_off(); }

    // After detach: returns once no operation runs.
    void await_detached() noexcept { uses_.await_ended(); }

    // The target for a read that the interpreter lock guards instead of a Use
    // (the end of the call holds that lock until it cuts off); throws once
    // cut off.
    Interface &target() const {
        uses_.check();
        return *target_;
    }

    // The target for one operation, which the end of the call waits for.
    class Use {
    public:
        [[gnu::always_inline]] Use(Interface &target, RunningUses &uses)
            : target_(target), uses_(uses), counted_(uses.enter()) {}
        Use(const Use &) = delete;
        Use &operator=(const Use &) = delete;
        [[gnu::always_inline]] ~Use() {
            if (counted_) uses_.leave();
        }

        Interface *operator->() const noexcept { return &target_; }

    private:
        Interface &target_;
        RunningUses &uses_;
        bool counted_;
    };

    [[gnu::always_inline]] Use use() const { return Use(*target_, uses_); }

private:
    Interface *target_;
    mutable RunningUses uses_;
};

}  // namespace korvanel_python
