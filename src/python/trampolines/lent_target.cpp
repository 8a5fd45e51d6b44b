#include "python/trampolines/lent_target.hpp"

#include "python/interpreter_lock.hpp"

#include <stdexcept>

namespace korvanel_python {

void RunningUses::throw_ended() {
    throw std::runtime_error("An object lent to a Python method is used after the call ended");
}

void RunningUses::wake() noexcept {
    std::lock_guard<std::mutex> lock(mutex_);
    allEnded_ = true;
    ended_.notify_all();
}

void RunningUses::cut_off() noexcept {
    if ((state_.fetch_or(kCutOff) & ~kCutOff) == 0) return;
    auto wait = [this] {
        std::unique_lock<std::mutex> lock(mutex_);
        ended_.wait(lock, [this] { return allEnded_; });
    };
    if (!thread_holds_lock()) return wait();
    InterpreterUnlocked unlocked;
    wait();
}

}  // namespace korvanel_python
