/*
 * Numbers the names of one text by linear probing over a power-of-two array of ids plus one. The
 * array doubles once it is more than half full, so every probe reaches an empty slot. Names are
 * stored as offset, length and hash into the text, never copied.
 */
#include "parser/name_table.hpp"

namespace parser {

namespace {
constexpr std::size_t kFirstSlots = 16;

// FNV-1a over the name's bytes.
std::uint32_t hashOf(std::string_view name) {
    std::uint32_t hash = 2166136261u;
    for (unsigned char const c : name) hash = (hash ^ c) * 16777619u;
    return hash;
}
}  // namespace

NameTable::NameTable(std::string_view text) : text_(text), slots_(kFirstSlots, 0) {}

std::uint32_t NameTable::intern(std::size_t offset, std::size_t length) {
    std::string_view const name = text_.substr(offset, length);
    std::uint32_t const hash = hashOf(name);
    std::size_t const mask = slots_.size() - 1;
    // The mask works because the slot count starts at 16 and only doubles.
    std::size_t slot = hash & mask;
    for (; slots_[slot] != 0; slot = (slot + 1) & mask) {
        std::uint32_t const id = slots_[slot] - 1;
        // The stored hash is compared first, so bytes are compared only on equal hashes.
        if (names_[id].hash == hash && this->name(id) == name) return id;
    }
    auto const id = static_cast<std::uint32_t>(names_.size());
    names_.push_back({static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(length), hash});
    slots_[slot] = id + 1;
    // The ninth name in 16 slots makes the table grow to 32.
    if (2 * names_.size() > slots_.size()) grow();
    return id;
}

void NameTable::grow() {
    slots_.assign(2 * slots_.size(), 0);
    std::size_t const mask = slots_.size() - 1;
    for (std::uint32_t id = 0; id < names_.size(); ++id) {
        // Rehashes from the stored hashes without rereading the text, and each id keeps its
        // number.
        std::size_t slot = names_[id].hash & mask;
        while (slots_[slot] != 0) slot = (slot + 1) & mask;
        slots_[slot] = id + 1;
    }
}

}  // namespace parser
