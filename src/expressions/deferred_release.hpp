#pragma once

#include <cstddef>
#include <memory>

#include "expressions/expression.hpp"

namespace expressions_detail {

// Lets node destructors hand their operands to the outermost destructor on
// the thread, which frees them one by one: dropping a chain of any length
// keeps the call stack flat. Nothing here throws or allocates thread-local
// storage lazily, so it also works on a thread whose memory has run out.
class DeferredRelease {
public:
    DeferredRelease() noexcept;
    ~DeferredRelease();
    DeferredRelease(const DeferredRelease&) = delete;
    DeferredRelease& operator=(const DeferredRelease&) = delete;

    void defer(BooleanExpression& expression) noexcept;
    void defer(IntegerExpression& expression) noexcept;

    // The nodes waiting to be freed, grown without exceptions.
    class PendingNodes {
    public:
        PendingNodes() = default;
        PendingNodes(const PendingNodes&) = delete;
        PendingNodes& operator=(const PendingNodes&) = delete;
        ~PendingNodes();

        // False, leaving the node where it is, when there is no memory to keep it.
        bool push(std::shared_ptr<const void>& node) noexcept;
        std::shared_ptr<const void> pop() noexcept;
        bool empty() const noexcept { return size_ == 0; }

    private:
        bool grow() noexcept;

        std::shared_ptr<const void>* items_ = nullptr;
        size_t size_ = 0;
        size_t capacity_ = 0;
    };

private:
    template <typename Node>
    void releaseOrDefer(std::shared_ptr<const Node>& node) noexcept;
    void deferPointer(std::shared_ptr<const void> node) noexcept;

    PendingNodes own_;
    bool owner_ = false;
};

}  // namespace expressions_detail
