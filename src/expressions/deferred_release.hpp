#pragma once

#include <memory>
#include <vector>

#include "expressions/expression.hpp"

namespace expressions_detail {

// Lets node destructors hand their operands to the outermost destructor on
// the thread, which frees them one by one: dropping a chain of any length
// keeps the call stack flat.
class DeferredRelease {
public:
    DeferredRelease() noexcept;
    ~DeferredRelease();
    DeferredRelease(const DeferredRelease&) = delete;
    DeferredRelease& operator=(const DeferredRelease&) = delete;

    void defer(BooleanExpression& expression) noexcept;
    void defer(IntegerExpression& expression) noexcept;

private:
    template <typename Node>
    void releaseOrDefer(std::shared_ptr<const Node>& node) noexcept;
    void deferPointer(std::shared_ptr<const void> node) noexcept;

    std::vector<std::shared_ptr<const void>> own_;
    bool owner_ = false;
};

}  // namespace expressions_detail
