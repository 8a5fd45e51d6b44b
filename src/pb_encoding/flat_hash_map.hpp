#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>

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
        for (std::size_t i = home(key, mask_);; i = (i + 1) & mask_) {
            const Slot& slot = slots_[i];
            if (!slot.used) return nullptr;
            if (slot.key == key) return &slot.value;
        }
    }

    // Stores value under key, replacing what was there.
    void assign(const Key& key, const Value& value) {
        if (2 * (count_ + 1) > capacity()) grow();
        Slot& slot = probe(slots_.get(), mask_, key);
        if (!slot.used) {
            slot.used = true;
            slot.key = key;
            ++count_;
        }
        slot.value = value;
    }

    // Empties the map and gives its storage back.
    void clear() {
        slots_.reset();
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

    std::size_t capacity() const { return slots_ ? mask_ + 1 : 0; }

    static std::size_t home(const Key& key, std::size_t mask) {
        return static_cast<std::size_t>(mixHash(key.hash())) & mask;
    }

    static Slot& probe(Slot* slots, std::size_t mask, const Key& key) {
        std::size_t i = home(key, mask);
        while (slots[i].used && !(slots[i].key == key)) i = (i + 1) & mask;
        return slots[i];
    }

    void grow() {
        const std::size_t size = slots_ ? 2 * capacity() : 8;
        std::unique_ptr<Slot[]> larger(new Slot[size]());
        const std::size_t mask = size - 1;
        for (std::size_t i = 0; i < capacity(); ++i)
            if (slots_[i].used) probe(larger.get(), mask, slots_[i].key) = slots_[i];
        slots_ = std::move(larger);
        mask_ = mask;
    }

    std::unique_ptr<Slot[]> slots_;
    std::size_t mask_ = 0;
    std::size_t count_ = 0;
};

}  // namespace PBEnc
