#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace expressions_detail {

// A direct-mapped cache from node addresses to values, for one pass over
// expressions whose nodes all stay alive during the pass. It starts small
// and grows with the misses, so a short pass pays little for it.
template <typename Value>
class NodeAddressCache {
public:
    // The cached value of the node, or compute() stored for it.
    template <typename Compute>
    Value lookup(const void* node, Compute compute) {
        if (!slots_.empty()) {
            const Slot& slot = slots_[index(node)];
            if (slot.node == node) return slot.value;
        }
        Value value = compute();
        if (++misses_ > slots_.size() / 2 && slots_.size() < kMaxSize) grow();
        Slot& slot = slots_[index(node)];
        slot.node = node;
        slot.value = value;
        return value;
    }

private:
    struct Slot {
        const void* node = nullptr;
        Value value{};
    };
    static constexpr size_t kMinSize = 64;
    static constexpr size_t kMaxSize = size_t{1} << 18;

    size_t index(const void* node) const { return (reinterpret_cast<uintptr_t>(node) >> 4) & (slots_.size() - 1); }

    void grow() {
        slots_.assign(slots_.empty() ? kMinSize : slots_.size() * 4, Slot{});
        misses_ = 0;
    }

    std::vector<Slot> slots_;
    size_t misses_ = 0;
};

}  // namespace expressions_detail
