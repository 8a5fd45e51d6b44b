#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "expressions/expression.hpp"

// Numbers variable names as DIMACS variables (from 1, in order of first use)
// and makes auxiliary variables.
//
// Each id has at most one name and each name at most one id. A name "aux_<n>"
// (numbered_names.hpp) is kept as the number n, so an auxiliary costs a few
// bytes, not a string. The names of the ids given out from 1 sit in one array
// indexed by id; the id of a numbered name is found in an array indexed by
// its number (or, far from the others, in a hash map), that of any other name
// in a hash table of ids.
class DimacsVariablePool {
public:
    DimacsVariablePool() = default;
    DimacsVariablePool(const DimacsVariablePool&) = default;
    DimacsVariablePool& operator=(const DimacsVariablePool&) = default;
    // The source is left without names; both counters are copied.
    DimacsVariablePool(DimacsVariablePool&& other) noexcept;
    DimacsVariablePool& operator=(DimacsVariablePool&& other) noexcept;

    // The id of a name, given on first use.
    int32_t get_variable(const std::string& name);
    // get_variable of the name "aux_<number>", for a number that the
    // process-wide counter knows already (drawn from it, or noted when a
    // Bool got the name): the inline path below does not note the name.
    int32_t get_numbered_variable(uint64_t number) {
        // Inline when the name has a slot in the array (only numbers below
        // 2^63 have one) and is known, or is new and, where no other table
        // can hold it, takes the next id at the end of the dense names.
        if (number - numbered_base_ < numbered_ids_.size()) {
            int32_t& entry = numbered_ids_[number - numbered_base_];
            if (entry != 0) return entry;
            if (numbered_outside_.empty() && irregular_.empty() && sparse_.empty() && next_id >= 1 &&
                int64_t{next_id} == dense_base_ + static_cast<int64_t>(dense_.size())) {
                const int32_t id = next_id;
                dense_.push_back(number | kNumberedBit);
                entry = id;
                ++numbered_count_;
                stepNextId();
                return id;
            }
        }
        return numberedVariable(number);
    }

    // The expression of a literal, or nothing when its variable has no name.
    std::optional<BooleanExpression> decode_literal(int32_t literal) const;

    // A fresh variable "aux_<n>", n drawn from the process-wide counter and
    // skipping names the pool knows. It gets an id when first converted.
    std::shared_ptr<const Bool> new_aux();

    // The id of a known name.
    std::optional<int32_t> find(std::string_view name) const;
    // The name an id has.
    std::optional<std::string> name(int32_t id) const;
    // The number of names that have an id.
    size_t size() const {
        return numbered_count_ + numbered_outside_.size() + table_count_ + irregular_.size();
    }
    bool empty() const { return size() == 0; }

    // Makes room for that many more names that are not numbered, and for the
    // numbered names from numbers->first to numbers->second.
    void reserve(size_t names, std::optional<std::pair<uint64_t, uint64_t>> numbers = std::nullopt);

    // Seeding: the name gets the id and the id gets the name. An id keeps
    // the name it had for a name given another id since, and a name keeps
    // the id it had when its id is given another name since.
    void assign(const std::string& name, int32_t id);

    int32_t next_id = 1;
    // The number of auxiliaries this pool has made.
    int32_t aux_counter = 0;

private:
    // A name as kept: 0 for none, the number n of "aux_<n>" with the top bit
    // set, or 1 + the index of its text in strings_.
    using Code = uint64_t;
    static constexpr Code kNumberedBit = Code{1} << 63;
    struct Key;
    // The low 32 bits of the name's hash with the top bit set (0: empty),
    // which also place the slot, and the id.
    struct Slot {
        uint32_t hash = 0;
        int32_t id = 0;
    };

    Key keyOf(std::string_view name) const;
    Key keyOf(Code code) const;
    Code codeAt(int32_t id) const;
    bool codeMatches(Code code, const Key& key) const;
    Code encode(const Key& key);
    std::string text(Code code) const;
    void setCode(int32_t id, Code code);

    int32_t variable(const Key& key);
    // A name the pool learns is a variable of its own: no auxiliary drawn
    // later from the process-wide counter takes it.
    static void noteName(const Key& key);
    int32_t numberedVariable(uint64_t number);
    // After next_id has been given out; past the largest id it drops below 1.
    void stepNextId() { next_id = next_id == INT32_MAX ? INT32_MIN : next_id + 1; }
    std::optional<int32_t> lookup(const Key& key) const;
    // Where the id of a numbered name is kept, when in the array.
    int32_t* numberedEntry(uint64_t number);
    const int32_t* numberedEntry(uint64_t number) const;
    size_t findSlot(const Key& key) const;
    void rehash(size_t slots);
    // Records that the name has the id (which has the name), or drops that.
    void place(const Key& key, int32_t id);
    bool unplace(const Key& key, int32_t id);
    // Gives the id the name; a name that had the id keeps it, irregularly.
    void bind(const Key& key, int32_t id);

    // Names of the ids dense_base_ .. dense_base_ + dense_.size() - 1, and of other ids.
    std::vector<Code> dense_;
    int64_t dense_base_ = 1;
    std::unordered_map<int32_t, Code> sparse_;
    std::vector<std::string> strings_;
    // Ids (0: none) of the numbered names numbered_base_, numbered_base_ + 1,
    // ...; those outside that span (or with ids below 1) in numbered_outside_.
    std::vector<int32_t> numbered_ids_;
    uint64_t numbered_base_ = 0;
    size_t numbered_count_ = 0;
    std::unordered_map<uint64_t, int32_t> numbered_outside_;
    // Open addressing with linear probing: the names that are not numbered.
    std::vector<Slot> slots_;
    size_t table_count_ = 0;
    // Names whose id has since been given another name (seeding only).
    std::unordered_map<std::string, int32_t> irregular_;
};
