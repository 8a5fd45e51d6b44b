#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

namespace PBEnc {

// Mixes a 64-bit word into a well-spread hash (the splitmix64 finaliser).
inline uint64_t mixHash(uint64_t x) {
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ULL;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebULL;
    x ^= x >> 31;
    return x;
}

// Combines up to three words into one for hashing (the map mixes it further).
inline uint64_t hashWords(uint64_t a, uint64_t b, uint64_t c = 0) {
    return a * 0x9e3779b97f4a7c15ULL ^ b * 0xc2b2ae3d27d4eb4fULL ^ c;
}

// A hash map for small trivially copyable keys and values, stored in one flat
// array with linear probing: no allocation per entry and no erase. Lookups
// never depend on insertion order, so it serves memo tables whose order is
// never walked. A key provides operator== and hash() (a 64-bit word, mixed
// further here).
template <typename Key, typename Value>
class FlatHashMap {
    static_assert(std::is_trivially_copyable<Key>::value && std::is_trivially_copyable<Value>::value,
                  "FlatHashMap holds plain values only");

public:
    // The value stored under key, or null. Valid until the next insertion.
    const Value* find(const Key& key) const {
        if (count_ == 0) return nullptr;
        for (std::size_t i = home(key);; i = (i + 1) & mask_) {
            const Slot& slot = slots_[i];
            if (!slot.used) return nullptr;
            if (slot.key == key) return &slot.value;
        }
    }

    // Stores value under key, replacing what was there.
    void assign(const Key& key, const Value& value) {
        if (2 * (count_ + 1) > slots_.size()) grow();
        Slot& slot = probe(slots_, mask_, key);
        if (!slot.used) {
            slot.used = true;
            slot.key = key;
            ++count_;
        }
        slot.value = value;
    }

    // Empties the map and gives its storage back.
    void clear() {
        std::vector<Slot>().swap(slots_);
        mask_ = 0;
        count_ = 0;
    }

    std::size_t size() const { return count_; }

private:
    struct Slot {
        Key key{};
        Value value{};
        bool used = false;
    };

    std::size_t home(const Key& key) const {
        return static_cast<std::size_t>(mixHash(key.hash())) & mask_;
    }

    Slot& probe(std::vector<Slot>& slots, std::size_t mask, const Key& key) const {
        std::size_t i = static_cast<std::size_t>(mixHash(key.hash())) & mask;
        while (slots[i].used && !(slots[i].key == key)) i = (i + 1) & mask;
        return slots[i];
    }

    void grow() {
        const std::size_t capacity = slots_.empty() ? 64 : 2 * slots_.size();
        std::vector<Slot> larger(capacity);
        const std::size_t mask = capacity - 1;
        for (const Slot& slot : slots_)
            if (slot.used) probe(larger, mask, slot.key) = slot;
        slots_.swap(larger);
        mask_ = mask;
    }

    std::vector<Slot> slots_;
    std::size_t mask_ = 0;
    std::size_t count_ = 0;
};

}  // namespace PBEnc
