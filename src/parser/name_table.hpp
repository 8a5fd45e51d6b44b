#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace parser {

// The distinct names of one text, numbered from 0 in the order in which
// they first occur. Names are views of the text, which must outlive the
// table; an open-addressing array of ids finds them by hash.
class NameTable {
public:
    explicit NameTable(std::string_view text);

    // The number of the name at [offset, offset + length) of the text.
    std::uint32_t intern(std::size_t offset, std::size_t length);

    std::string_view name(std::uint32_t id) const {
        return text_.substr(names_[id].offset, names_[id].length);
    }
    std::size_t size() const { return names_.size(); }

private:
    struct Name {
        std::uint32_t offset;
        std::uint32_t length;
        std::uint32_t hash;
    };

    void grow();

    std::string_view text_;
    std::vector<Name> names_;
    // Per slot: 0 when empty, else 1 + a name's number. A power of two long,
    // at most half full.
    std::vector<std::uint32_t> slots_;
};

}  // namespace parser
