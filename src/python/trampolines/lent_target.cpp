#include "python/trampolines/lent_target.hpp"

#include "python/interpreter_lock.hpp"

#include <pthread.h>

#include <stdexcept>

namespace korvanel_python {

thread_local RunningUses *RunningUses::innermostListed_ = nullptr;

void RunningUses::throw_ended() {
    throw std::runtime_error("An object lent to a Python method is used after the call ended");
}

void RunningUses::wake() noexcept {
    std::lock_guard<std::mutex> lock(mutex_);
    allEnded_ = true;
    ended_.notify_all();
}

void RunningUses::list() noexcept {
    static const bool forgottenInChildren = pthread_atfork(nullptr, nullptr, forget_other_threads) == 0;
    static_cast<void>(forgottenInChildren);
    outer_ = innermostListed_;
    if (outer_ != nullptr) outer_->inner_ = this;
    innermostListed_ = this;
    listed_ = true;
}

void RunningUses::unlist() noexcept {
    if (!listed_) return;
    listed_ = false;
    if (outer_ != nullptr) outer_->inner_ = inner_;
    if (inner_ != nullptr) inner_->outer_ = outer_;
    else innermostListed_ = outer_;
    outer_ = inner_ = nullptr;
}

// In a child, on the thread that forked: the operations counted so far run on
// threads of the parent. This thread's own are never counted.
void RunningUses::forget_other_threads() noexcept {
    for (RunningUses *uses = innermostListed_; uses != nullptr; uses = uses->outer_) uses->state_.store(0);
}

void RunningUses::cut_off() noexcept {
    unlist();
    // Those running now end with a wake(); none starts later.
    wakeDue_ = (state_.fetch_or(kCutOff) & ~kCutOff) != 0;
}

void RunningUses::await_ended() noexcept {
    if (!wakeDue_) return;
    auto wait = [this] {
        std::unique_lock<std::mutex> lock(mutex_);
        ended_.wait(lock, [this] { return allEnded_; });
    };
    if (!thread_holds_lock()) return wait();
    InterpreterUnlocked unlocked;
    wait();
}

}  // namespace korvanel_python
