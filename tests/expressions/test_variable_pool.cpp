// The variable pool against a plain model of its two maps: names to ids and
// ids to names, as get_variable and seeding write them.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "expressions/dimacs_variable_pool.hpp"
#include "expressions/printing.hpp"

namespace {

// The reference the pool is checked against: two plain maps and a counter that starts at 1,
// changed only by get and assign.
struct Model {
    std::unordered_map<std::string, int32_t> name_to_id;
    std::unordered_map<int32_t, std::string> id_to_name;
    int32_t next_id = 1;

    // Returns the id a name already has. Otherwise it hands out next_id and records the pair in
    // both maps, so a fresh model gives 1, 2 and 3 to its first three new names.
    int32_t get(const std::string& name) {
        auto it = name_to_id.find(name);
        if (it != name_to_id.end()) return it->second;
        const int32_t id = next_id++;
        name_to_id[name] = id;
        id_to_name[id] = name;
        return id;
    }
    // Overwrites both entries without removing earlier ones. A name moved to a new id still reads
    // back from its old id, and when two names share an id, id_to_name keeps the later one.
    void assign(const std::string& name, int32_t id) {
        name_to_id[name] = id;
        id_to_name[id] = name;
    }
};

// Numbered names near and far apart, names that only look numbered, others.
std::vector<std::string> vocabulary() {
    std::vector<std::string> names;
    // aux_0 to aux_39 overlap the numbers 0..44 that the random test passes to
    // get_numbered_variable, so numbered and plain lookups meet on the same names.
    for (int i = 0; i < 40; ++i) names.push_back("aux_" + std::to_string(i));
    for (int i = 0; i < 8; ++i) names.push_back("aux_" + std::to_string(1000000000000ull + i));
    for (const char* name : {"aux_", "aux_07", "aux_-1", "aux_9223372036854775808", "Aux_1", "aux_1 ", ""}) {
        names.push_back(name);
    }
    // Plain names with no numbered form.
    for (int i = 0; i < 30; ++i) names.push_back("v" + std::to_string(i));
    return names;
}

}  // namespace

TEST(ExprVariablePool, AgreesWithTwoMapsUnderRandomUse) {
    const std::vector<std::string> names = vocabulary();
    // Each of the 40 seeds replays a fixed 400-step sequence, so a failure that names its seed and
    // step can be reproduced.
    for (uint32_t seed = 0; seed < 40; ++seed) {
        std::mt19937 random(seed);
        std::uniform_int_distribution<size_t> pick(0, names.size() - 1);
        // Actions 0-5 look a name up (60%), 6-7 assign it an id, 8 reserves a range and 9 asks for
        // a numbered name.
        std::uniform_int_distribution<int> action(0, 9);
        // Seeded ids run from -3 to 60, so zero, negative ids and ids the counter has not reached
        // yet all get assigned.
        std::uniform_int_distribution<int32_t> seededId(-3, 60);
        DimacsVariablePool pool;
        Model model;
        for (int step = 0; step < 400; ++step) {
            const std::string& name = names[pick(random)];
            const int kind = action(random);
            if (kind < 6) {
                ASSERT_EQ(pool.get_variable(name), model.get(name)) << "seed " << seed << " step " << step;
            } else if (kind < 8) {
                const int32_t id = seededId(random);
                pool.assign(name, id);
                model.assign(name, id);
            } else if (kind == 8) {
                const uint64_t low = random() % 50;
                // The model is left untouched here, so reserving must not change names, ids or
                // size.
                pool.reserve(random() % 8, std::make_pair(low, low + random() % 20));
            } else {
                const uint64_t number = random() % 45;
                // A numbered variable must be the same as looking up "aux_" followed by the
                // number's decimal text.
                ASSERT_EQ(pool.get_numbered_variable(number), model.get("aux_" + std::to_string(number)));
            }
            // The counters are made equal after every step, so the next new name gets the same id
            // in both, whatever this step did to the pool's counter.
            pool.next_id = model.next_id;
            ASSERT_EQ(pool.size(), model.name_to_id.size()) << "seed " << seed << " step " << step;
        }
        for (const std::string& name : names) {
            auto it = model.name_to_id.find(name);
            const std::optional<int32_t> expected =
                it == model.name_to_id.end() ? std::nullopt : std::optional<int32_t>(it->second);
            ASSERT_EQ(pool.find(name), expected) << "seed " << seed << ", name '" << name << "'";
        }
        // Covers ids below 1 and one past the last id handed out; the model has no name there
        // unless assign put one there.
        for (int32_t id = -4; id <= model.next_id; ++id) {
            auto it = model.id_to_name.find(id);
            const std::optional<std::string> expected =
                it == model.id_to_name.end() ? std::nullopt : std::optional<std::string>(it->second);
            ASSERT_EQ(pool.name(id), expected) << "seed " << seed << ", id " << id;
            // A negative literal decodes to the negation of the variable named by its absolute
            // value.
            if (expected && id > 0) ASSERT_EQ(toString(*pool.decode_literal(-id)), "~(" + *expected + ")");
        }
    }
}

TEST(ExprVariablePool, NumberedNamesAreTheirText) {
    DimacsVariablePool pool;
    pool.reserve(0, std::make_pair(uint64_t{5}, uint64_t{9}));
    // The reserved range does not decide the first id: the number 7 inside it still gets 1, and it
    // shares that id with its text "aux_7".
    EXPECT_EQ(pool.get_numbered_variable(7), 1);
    EXPECT_EQ(pool.get_variable("aux_7"), 1);
    EXPECT_EQ(pool.get_variable("aux_07"), 2);
    // Far from the others, and beyond the numbered range.
    EXPECT_EQ(pool.get_numbered_variable(uint64_t{1} << 62), 3);
    // The decimal text of 2^62 resolves to the id the number got.
    EXPECT_EQ(pool.get_variable("aux_4611686018427387904"), 3);
    EXPECT_EQ(pool.get_numbered_variable(UINT64_MAX), 4);
    EXPECT_EQ(pool.find("aux_18446744073709551615"), 4);
    EXPECT_EQ(pool.name(1), "aux_7");
    EXPECT_EQ(pool.name(2), "aux_07");
    EXPECT_EQ(pool.size(), 4u);

    // Moving takes the names over and copies the counters.
    DimacsVariablePool moved(std::move(pool));
    EXPECT_EQ(moved.find("aux_7"), 1);
    EXPECT_EQ(moved.size(), 4u);
    EXPECT_TRUE(pool.empty());  // NOLINT(bugprone-use-after-move): a moved-from pool is empty
    EXPECT_FALSE(pool.find("aux_7"));
    EXPECT_FALSE(pool.name(1));
    // The counter is copied, not reset, so the emptied pool hands out 5 next and does not reuse 1
    // to 4.
    EXPECT_EQ(pool.next_id, 5);
    EXPECT_EQ(pool.get_variable("new"), 5);
}
