#include "expressions/deferred_release.hpp"

#include <utility>

namespace expressions_detail {

namespace {
thread_local std::vector<std::shared_ptr<const void>>* t_pending = nullptr;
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
    while (!own_.empty()) {
        std::shared_ptr<const void> node = std::move(own_.back());
        own_.pop_back();
        node.reset();
    }
    t_pending = nullptr;
}

void DeferredRelease::deferPointer(std::shared_ptr<const void> node) noexcept {
    try {
        t_pending->push_back(std::move(node));
    } catch (...) {
        // Out of memory: the node is freed right here instead.
    }
}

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
