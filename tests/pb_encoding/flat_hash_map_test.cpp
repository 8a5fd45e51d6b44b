// The flat hash map behind the encoders' memo tables.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>

#include "pb_encoding/flat_hash_map.hpp"

namespace {

struct Key {
    int64_t value;
    bool operator==(const Key& o) const { return value == o.value; }
    uint64_t hash() const { return static_cast<uint64_t>(value); }
};

// Against an ordered map: inserts, overwrites and misses, with keys that
// share their low bits (which the table must still spread).
TEST(FlatHashMap, AgreesWithAnOrderedMap) {
    PBEnc::FlatHashMap<Key, int> table;
    std::map<int64_t, int> reference;
    std::mt19937_64 rng(3);
    for (int i = 0; i < 20000; ++i) {
        const int64_t key = static_cast<int64_t>(rng() % 5000) << (i % 2 ? 20 : 0);
        table.assign({key}, i);
        reference[key] = i;
    }
    ASSERT_EQ(table.size(), reference.size());
    for (const auto& [key, value] : reference) {
        const int* found = table.find({key});
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(*found, value);
    }
    EXPECT_EQ(table.find({-1}), nullptr);
    EXPECT_EQ(table.find({int64_t{1} << 60}), nullptr);
    table.clear();
    EXPECT_EQ(table.size(), 0u);
    EXPECT_EQ(table.find({reference.begin()->first}), nullptr);
    table.assign({7}, 1);
    EXPECT_EQ(*table.find({7}), 1);
}

}  // namespace
