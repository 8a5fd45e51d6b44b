/*
 * Keeps a two-way map between variable names and DIMACS ids. Each name becomes a Key: either the
 * number of a numbered name, or its text with a hash. An id's name is stored as a Code in dense_
 * or sparse_. A name's id is kept in numbered_ids_ or numbered_outside_ for numbers, and in the
 * open-addressed slots_ table for texts; a slot holds only a hash and an id and is confirmed
 * through that id's Code. variable() and assign() go through lookup() and then bind(), which
 * updates both directions with setCode() and place(). A name that seeding displaced from its id is
 * parked in irregular_, which lookup() consults last.
 */
#include "expressions/dimacs_variable_pool.hpp"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <utility>

#include "expressions/auxiliary_variables.hpp"
#include "expressions/nodes.hpp"
#include "expressions/numbered_names.hpp"
#include "pb_encoding/flat_hash_map.hpp"

using expressions_detail::kNumberedNameLimit;

namespace {

// Arrays indexed by id or number grow over gaps up to this size or their own.
int64_t allowedGap(size_t size) { return std::max<int64_t>(static_cast<int64_t>(size), 1024); }

}  // namespace

// A name looked for: its number, or its text and the hash that places it.
struct DimacsVariablePool::Key {
    bool numbered = false;
    uint64_t number = 0;
    std::string_view text;
    uint64_t hash = 0;

    static Key ofNumber(uint64_t number) { return {true, number, {}, 0}; }
    static Key ofText(std::string_view text) {
        // The result feeds slotHash, whose low bits, masked in findSlot, choose the slot where
        // probing starts.
        return {false, 0, text, PBEnc::mixHash(std::hash<std::string_view>{}(text))};
    }
    // With the top bit set, a name whose hash has 32 low zero bits still differs from an empty
    // slot; findSlot compares only these 32 bits before checking the name itself.
    uint32_t slotHash() const { return static_cast<uint32_t>(hash) | 0x80000000u; }
};

// Names of ids.

DimacsVariablePool::Key DimacsVariablePool::keyOf(std::string_view name) const {
    if (std::optional<uint64_t> number = expressions_detail::numberOfNumberedName(name)) return Key::ofNumber(*number);
    return Key::ofText(name);
}

DimacsVariablePool::Key DimacsVariablePool::keyOf(Code code) const {
    if (code & kNumberedBit) return Key::ofNumber(code & ~kNumberedBit);
    // A text Code is 1 + index, so code 1 reads strings_[0]; the only caller, bind, passes a
    // nonzero code.
    return Key::ofText(strings_[code - 1]);
}

DimacsVariablePool::Code DimacsVariablePool::codeAt(int32_t id) const {
    // The 64-bit difference cannot overflow even for INT32_MIN. Example: with dense_base_ 1 and
    // three entries, id 3 reads dense_[2], while id 9 is searched in sparse_ and yields 0 if
    // absent.
    const int64_t index = int64_t{id} - dense_base_;
    if (index >= 0 && index < static_cast<int64_t>(dense_.size())) return dense_[index];
    if (sparse_.empty()) return 0;
    auto it = sparse_.find(id);
    return it == sparse_.end() ? 0 : it->second;
}

bool DimacsVariablePool::codeMatches(Code code, const Key& key) const {
    if (code == 0) return false;
    if (code & kNumberedBit) return key.numbered && key.number == (code & ~kNumberedBit);
    return !key.numbered && strings_[code - 1] == key.text;
}

DimacsVariablePool::Code DimacsVariablePool::encode(const Key& key) {
    if (key.numbered) return key.number | kNumberedBit;
    // Each text Code appends a new string, even for a text stored before; nothing here removes
    // strings.
    strings_.emplace_back(key.text);
    return strings_.size();
}

std::string DimacsVariablePool::text(Code code) const {
    if (code & kNumberedBit) return expressions_detail::numberedName(code & ~kNumberedBit);
    return strings_[code - 1];
}

void DimacsVariablePool::setCode(int32_t id, Code code) {
    // The first id stored while dense_ is empty, and not already in sparse_, sets dense_base_.
    if (dense_.empty() && sparse_.count(id) == 0) dense_base_ = id;
    const int64_t index = int64_t{id} - dense_base_;
    const int64_t size = static_cast<int64_t>(dense_.size());
    // Example: with base 1 and ten entries, id 500 has index 499 and a gap of 489 ≤ 1024, so
    // dense_ is zero-filled up to 500 entries; id 2000 has a gap of 1989 and goes to sparse_.
    if (index < 0 || index - size > allowedGap(dense_.size())) {
        sparse_[id] = code;
        return;
    }
    if (index == size) {
        dense_.push_back(code);
    } else {
        if (index > size) dense_.resize(index + 1, 0);
        dense_[index] = code;
    }
    // An id that has come inside dense_ must not keep a stale entry in sparse_.
    if (!sparse_.empty()) sparse_.erase(id);
}

// Ids of names.

int32_t* DimacsVariablePool::numberedEntry(uint64_t number) {
    return const_cast<int32_t*>(std::as_const(*this).numberedEntry(number));
}

const int32_t* DimacsVariablePool::numberedEntry(uint64_t number) const {
    // number - base is computed only after number ≥ base, so the unsigned subtraction cannot wrap.
    if (number < numbered_base_ || number - numbered_base_ >= numbered_ids_.size()) return nullptr;
    return &numbered_ids_[number - numbered_base_];
}

// findSlot needs slots_ to be non-empty, of power-of-two size and with an empty slot; place and
// reserve ensure this by keeping the load at most one half. The slot returned is empty when the
// key is absent.
size_t DimacsVariablePool::findSlot(const Key& key) const {
    const size_t mask = slots_.size() - 1;
    const uint32_t hash = key.slotHash();
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = slots_[i];
        // The 32-bit hash filters cheaply; the id's Code then confirms the name, since slots keep
        // no text.
        if (slot.hash == 0 || (slot.hash == hash && codeMatches(codeAt(slot.id), key))) return i;
    }
}

std::optional<int32_t> DimacsVariablePool::lookup(const Key& key) const {
    if (key.numbered) {
        const int32_t* entry = numberedEntry(key.number);
        if (entry != nullptr && *entry != 0) return *entry;
        if (!numbered_outside_.empty()) {
            auto it = numbered_outside_.find(key.number);
            if (it != numbered_outside_.end()) return it->second;
        }
    } else if (!slots_.empty()) {
        const Slot& slot = slots_[findSlot(key)];
        if (slot.hash != 0) return slot.id;
    }
    // Any key not found above is looked up last in irregular_ by its full text; a numbered key is
    // therefore spelled out as a name.
    if (irregular_.empty()) return std::nullopt;
    auto it = irregular_.find(key.numbered ? expressions_detail::numberedName(key.number) : std::string(key.text));
    if (it == irregular_.end()) return std::nullopt;
    return it->second;
}

void DimacsVariablePool::rehash(size_t slots) {
    // Entries are distinct, so they are reinserted by plain probing with no name comparison. The
    // mask needs slots to be a power of two, and callers pass 16 times a power of two.
    std::vector<Slot> old(slots);
    old.swap(slots_);
    const size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
        if (slot.hash == 0) continue;
        size_t i = slot.hash & mask;
        while (slots_[i].hash != 0) i = (i + 1) & mask;
        slots_[i] = slot;
    }
}

void DimacsVariablePool::place(const Key& key, int32_t id) {
    // A numbered name goes to the array only when its number lies within the span and its id is
    // positive; otherwise it goes to numbered_outside_.
    if (key.numbered) {
        int32_t* entry = numberedEntry(key.number);
        // The array holds positive ids only: 0 marks a number without one.
        if (entry != nullptr && id > 0) {
            *entry = id;
            ++numbered_count_;
        } else {
            numbered_outside_[key.number] = id;
        }
        return;
    }
    // Example: the first text name creates 16 slots, and the ninth name in 16 slots gives (8 + 1)
    // * 2 = 18 > 16, which doubles the table to 32.
    if ((table_count_ + 1) * 2 > slots_.size()) rehash(std::max<size_t>(16, slots_.size() * 2));
    slots_[findSlot(key)] = Slot{key.slotHash(), id};
    ++table_count_;
}

// The record is removed only if the name maps to exactly this id, and the result says whether it
// was; bind uses that result to tell whether the old name still held the id.
bool DimacsVariablePool::unplace(const Key& key, int32_t id) {
    if (key.numbered) {
        int32_t* entry = numberedEntry(key.number);
        if (entry != nullptr && *entry == id && id > 0) {
            *entry = 0;
            --numbered_count_;
            return true;
        }
        auto it = numbered_outside_.find(key.number);
        if (it == numbered_outside_.end() || it->second != id) return false;
        numbered_outside_.erase(it);
        return true;
    }
    if (slots_.empty()) return false;
    size_t index = findSlot(key);
    if (slots_[index].hash == 0 || slots_[index].id != id) return false;
    --table_count_;
    // Backward-shift deletion: later slots of a probe run move up.
    const size_t mask = slots_.size() - 1;
    slots_[index] = Slot{};
    for (size_t j = (index + 1) & mask; slots_[j].hash != 0; j = (j + 1) & mask) {
        const size_t home = slots_[j].hash & mask;
        // The entry at j stays when its home lies in the cyclic range (index, j], because moving
        // it would put it before its home, where probes cannot find it. Example with 16 slots: for
        // index 3 and j 5, home 4 stays and home 2 moves to 3; when the run wraps (index 14, j 1),
        // homes above 14 or at most 1 stay.
        const bool stays = index <= j ? (home > index && home <= j) : (home > index || home <= j);
        if (stays) continue;
        slots_[index] = slots_[j];
        slots_[j] = Slot{};
        // The emptied slot j becomes the new hole, and the scan ends at the first empty slot.
        index = j;
    }
    return true;
}

void DimacsVariablePool::bind(const Key& key, int32_t id) {
    // The previous Code must be read before setCode overwrites it, because both the unplace and
    // the irregular_ entry need the old name.
    const Code previous = codeAt(id);
    if (codeMatches(previous, key)) {
        place(key, id);
        return;
    }
    if (previous != 0 && unplace(keyOf(previous), id)) irregular_.emplace(text(previous), id);
    // Later probes for this name confirm its slot through codeAt(id), so the id must carry the new
    // Code for the placement to be found.
    setCode(id, encode(key));
    place(key, id);
}

// Example: reserving 10 texts on an empty table gives 32 slots, since (0 + 10) * 2 = 20 > 16.
// dense_ is reserved only when next_id falls inside or just past it, because only then are the
// coming ids appended to dense_.
void DimacsVariablePool::reserve(size_t names, std::optional<std::pair<uint64_t, uint64_t>> numbers) {
    size_t slots = std::max<size_t>(16, slots_.size());
    while ((table_count_ + names) * 2 > slots) slots *= 2;
    if (slots != slots_.size()) rehash(slots);
    // Counts the numbered names in the inclusive range; an empty or reversed range counts 0.
    const size_t numbered = numbers && numbers->first <= numbers->second ? numbers->second - numbers->first + 1 : 0;
    const int64_t next = int64_t{next_id} - dense_base_;
    const size_t needed = static_cast<size_t>(std::max<int64_t>(next, 0)) + names + numbered;
    // Geometrically, so that many small reservations cost linear time.
    if (next >= 0 && next <= static_cast<int64_t>(dense_.size()) && needed > dense_.capacity()) {
        dense_.reserve(std::max(needed, 2 * dense_.capacity()));
    }

    if (!numbers || numbers->first > numbers->second) return;
    uint64_t low = numbers->first;
    uint64_t high = numbers->second;
    // The span covers the current array as well, so the array is widened and never moved away from
    // its entries.
    if (!numbered_ids_.empty()) {
        low = std::min(low, numbered_base_);
        high = std::max(high, numbered_base_ + numbered_ids_.size() - 1);
    }
    const size_t expected = numbered_count_ + numbered;
    // Example: with 100 numbered names expected, spanLimit is 2 * max(100, 1024) = 2048 numbers.
    const uint64_t spanLimit = static_cast<uint64_t>(allowedGap(expected) * 2);
    // Numbers in the hash map near the span join the array (a look at each
    // costs no more than the names reserved).
    if (numbered_outside_.size() <= numbered) {
        for (const auto& [number, id] : numbered_outside_) {
            const uint64_t joinedLow = std::min(low, number);
            const uint64_t joinedHigh = std::max(high, number);
            // Only entries with positive ids can join the array, and each widens the span only
            // while the span stays under spanLimit, so which entries join can depend on the map's
            // iteration order.
            if (id > 0 && joinedHigh - joinedLow < spanLimit) {
                low = joinedLow;
                high = joinedHigh;
            }
        }
    }
    // Numbers far apart stay in the hash map; so do all when it is too full
    // to move its numbers into the array.
    const uint64_t span = high - low;
    if (span >= spanLimit || numbered_outside_.size() > span) return;
    if (numbered_ids_.empty() || low >= numbered_base_) {
        // An empty array takes low as its base; otherwise it grows upward only, with 0 for numbers
        // that have no id.
        if (numbered_ids_.empty()) numbered_base_ = low;
        // Amortised: resize grows the capacity geometrically.
        if (high - numbered_base_ >= numbered_ids_.size()) numbered_ids_.resize(high - numbered_base_ + 1, 0);
    } else {
        // Growing downwards: as much room again below (down to 0 at most).
        const uint64_t grow = std::max<uint64_t>(numbered_base_ - low, numbered_ids_.size());
        // Example: with base 1000, 100 entries and low 950, grow = max(50, 100) = 100, so the base
        // becomes 900 and the old entries are copied from offset 100; the min stops the base at 0.
        const uint64_t base = numbered_base_ - std::min(grow, numbered_base_);
        std::vector<int32_t> ids(high - base + 1, 0);
        std::copy(numbered_ids_.begin(), numbered_ids_.end(), ids.begin() + (numbered_base_ - base));
        numbered_ids_.swap(ids);
        numbered_base_ = base;
    }
    // Entries from the map that now fall inside the array and have positive ids move into it, and
    // each is counted in numbered_count_.
    for (auto it = numbered_outside_.begin(); it != numbered_outside_.end();) {
        int32_t* entry = numberedEntry(it->first);
        if (entry != nullptr && it->second > 0) {
            *entry = it->second;
            ++numbered_count_;
            it = numbered_outside_.erase(it);
        } else {
            ++it;
        }
    }
}

int32_t DimacsVariablePool::variable(const Key& key) {
    // An unknown name gets next_id: bind records both directions, stepNextId advances the counter,
    // and noteName reserves the name from later auxiliaries.
    if (std::optional<int32_t> id = lookup(key)) return *id;
    // After the largest id has been given out, next_id is left below 1.
    if (next_id < 1) throw std::runtime_error("The variable pool has no DIMACS id left");
    const int32_t id = next_id;
    bind(key, id);
    stepNextId();
    noteName(key);
    return id;
}

void DimacsVariablePool::noteName(const Key& key) {
    if (key.numbered)
        noteAuxiliaryNumber(key.number);
    else
        noteVariableName(key.text);
}

void DimacsVariablePool::assign(const std::string& name, int32_t id) {
    const Key key = keyOf(name);
    // The name is noted first, so a seeding that changes nothing still reserves it.
    noteName(key);
    // A name parked in irregular_ is removed from there and rebound directly. Otherwise its
    // current id is released, unless it already equals id. The old id keeps its Code and so still
    // reports this name through name().
    if (irregular_.erase(name) == 0) {
        if (std::optional<int32_t> current = lookup(key)) {
            if (*current == id) return;
            unplace(key, *current);
        }
    }
    bind(key, id);
}

DimacsVariablePool::DimacsVariablePool(DimacsVariablePool&& other) noexcept { *this = std::move(other); }

DimacsVariablePool& DimacsVariablePool::operator=(DimacsVariablePool&& other) noexcept {
    // Containers are exchanged for empty ones and the bases are reset to their defaults, so the
    // source holds no names.
    if (this == &other) return *this;
    next_id = other.next_id;
    aux_counter = other.aux_counter;
    dense_ = std::exchange(other.dense_, {});
    dense_base_ = std::exchange(other.dense_base_, 1);
    sparse_ = std::exchange(other.sparse_, {});
    strings_ = std::exchange(other.strings_, {});
    numbered_ids_ = std::exchange(other.numbered_ids_, {});
    numbered_base_ = std::exchange(other.numbered_base_, 0);
    numbered_count_ = std::exchange(other.numbered_count_, 0);
    numbered_outside_ = std::exchange(other.numbered_outside_, {});
    slots_ = std::exchange(other.slots_, {});
    table_count_ = std::exchange(other.table_count_, 0);
    irregular_ = std::exchange(other.irregular_, {});
    return *this;
}

// The operations.

int32_t DimacsVariablePool::get_variable(const std::string& name) { return variable(keyOf(name)); }

int32_t DimacsVariablePool::numberedVariable(uint64_t number) {
    // Numbers at or beyond kNumberedNameLimit go through get_variable with the spelled-out name.
    if (number >= kNumberedNameLimit) return get_variable(expressions_detail::numberedName(number));
    return variable(Key::ofNumber(number));
}

std::optional<int32_t> DimacsVariablePool::find(std::string_view name) const { return lookup(keyOf(name)); }

std::optional<std::string> DimacsVariablePool::name(int32_t id) const {
    const Code code = codeAt(id);
    if (code == 0) return std::nullopt;
    return text(code);
}

std::optional<BooleanExpression> DimacsVariablePool::decode_literal(int32_t literal) const {
    // INT32_MIN has no positive counterpart in int32_t, so it is looked up unchanged. For -5, the
    // name of id 5 is looked up and wrapped in Not.
    const int32_t variable = literal < 0 && literal != INT32_MIN ? -literal : literal;
    std::optional<std::string> variableName = name(variable);
    if (!variableName) return std::nullopt;
    BooleanExpression variableExpression = Bool::create(std::move(*variableName));
    // Only a positive literal yields the bare variable; any other literal whose variable has a
    // name is negated.
    if (literal > 0) return variableExpression;
    return Not(variableExpression);
}

std::shared_ptr<const Bool> DimacsVariablePool::new_aux() {
    if (aux_counter == INT32_MAX) {
        throw std::runtime_error("The variable pool has no auxiliary variable left (its counter is at its maximum)");
    }
    std::string name;
    do {
        // Numbers whose name the pool already knows, for instance from assign, are skipped until
        // an unknown name comes up.
        name = expressions_detail::numberedName(nextAuxiliaryNumber());
    } while (find(name));
    ++aux_counter;
    return Bool::create(std::move(name));
}
