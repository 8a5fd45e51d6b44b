#include "expressions/deferred_release.hpp"

#include <cstdlib>
#include <new>
#include <utility>

namespace expressions_detail {

namespace {
// Initial-exec: the loader places it with the module, for every thread,
// instead of allocating it at its first use on each thread.
thread_local DeferredRelease::PendingNodes* t_pending __attribute__((tls_model("initial-exec"))) = nullptr;
}

DeferredRelease::PendingNodes::~PendingNodes() {
    while (!empty()) pop();
    std::free(items_);
}

bool DeferredRelease::PendingNodes::grow() noexcept {
    const size_t capacity = capacity_ == 0 ? 64 : capacity_ * 2;
    auto* items = static_cast<std::shared_ptr<const void>*>(std::malloc(capacity * sizeof(*items_)));
    if (items == nullptr) return false;
    for (size_t i = 0; i < size_; ++i) {
        new (items + i) std::shared_ptr<const void>(std::move(items_[i]));
        items_[i].~shared_ptr();
    }
    std::free(items_);
    items_ = items;
    capacity_ = capacity;
    return true;
}

bool DeferredRelease::PendingNodes::push(std::shared_ptr<const void>& node) noexcept {
    if (size_ == capacity_ && !grow()) return false;
    new (items_ + size_) std::shared_ptr<const void>(std::move(node));
    ++size_;
    return true;
}

std::shared_ptr<const void> DeferredRelease::PendingNodes::pop() noexcept {
    --size_;
    std::shared_ptr<const void> node = std::move(items_[size_]);
    items_[size_].~shared_ptr();
    return node;
}

DeferredRelease::DeferredRelease() noexcept {
    if (t_pending == nullptr) {
        t_pending = &own_;
        owner_ = true;
    }
}

DeferredRelease::~DeferredRelease() {
    if (!owner_) return;
    // Freeing a node may run further node destructors, which only append.
    while (!own_.empty()) own_.pop().reset();
    t_pending = nullptr;
}

// Out of memory: the node is freed right here instead.
void DeferredRelease::deferPointer(std::shared_ptr<const void> node) noexcept { t_pending->push(node); }

template <typename Node>
void DeferredRelease::releaseOrDefer(std::shared_ptr<const Node>& node) noexcept {
    if (!node) return;
    // A node shared elsewhere is only released here; should that still free
    // it, its own destructor defers its operands in turn.
    if (node.use_count() > 1) {
        node.reset();
    } else {
        deferPointer(std::move(node));
    }
}

void DeferredRelease::defer(BooleanExpression& expression) noexcept {
    std::visit(
        [this](auto& alternative) {
            using T = std::decay_t<decltype(alternative)>;
            if constexpr (!std::is_same_v<T, bool>) {
                releaseOrDefer(alternative);
            }
        },
        expression);
}

void DeferredRelease::defer(IntegerExpression& expression) noexcept {
    std::visit(
        [this](auto& alternative) {
            using T = std::decay_t<decltype(alternative)>;
            if constexpr (std::is_same_v<T, BooleanExpression>) {
                defer(alternative);
            } else if constexpr (!std::is_same_v<T, int32_t>) {
                releaseOrDefer(alternative);
            }
        },
        expression);
}

}  // namespace expressions_detail
