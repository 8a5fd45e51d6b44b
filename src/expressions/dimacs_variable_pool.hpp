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
// is kept as the number n: an auxiliary costs a few bytes, not a string. The
// ids given out from 1 sit in one array, indexed by id; a hash table of ids,
// keyed by their names, finds the id of a name.
class DimacsVariablePool {
public:
    DimacsVariablePool() = default;

    // The id of a name, given on first use.
    int32_t get_variable(const std::string& name);
    // get_variable of the name "aux_<number>".
    int32_t get_numbered_variable(uint64_t number);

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
    size_t size() const { return count_ + irregular_.size(); }
    bool empty() const { return size() == 0; }
    // Makes room for that many more names.
    void reserve(size_t names);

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
    struct Key;
    // The low 32 bits of the name's hash with the top bit set (0: empty),
    // which also place the slot, and the id.
    struct Slot {
        uint32_t hash = 0;
        int32_t id = 0;
    };

    Key keyOf(std::string_view name) const;
    Code codeAt(int32_t id) const;
    bool codeMatches(Code code, const Key& key) const;
    Code encode(const Key& key);
    std::string text(Code code) const;
    Key keyOf(Code code) const;

    int32_t variable(const Key& key);
    std::optional<int32_t> lookup(const Key& key) const;
    std::optional<int32_t> lookupIrregular(const Key& key) const;
    size_t findSlot(const Key& key) const;
    void insertSlot(const Key& key, int32_t id);
    void eraseSlot(size_t index);
    void rehash(size_t slots);
    void setCode(int32_t id, Code code);
    // Gives the id the name; a name that had the id keeps it, irregularly.
    void bind(const Key& key, int32_t id);

    // Names of the ids dense_base_ .. dense_base_ + dense_.size() - 1.
    std::vector<Code> dense_;
    int64_t dense_base_ = 1;
    std::unordered_map<int32_t, Code> sparse_;
    std::vector<std::string> strings_;
    // Open addressing with linear probing; ids whose own name is the key.
    std::vector<Slot> slots_;
    size_t count_ = 0;
    // Names whose id has since been given another name (seeding only).
    std::unordered_map<std::string, int32_t> irregular_;
};
