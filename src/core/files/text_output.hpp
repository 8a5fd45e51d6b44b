#pragma once

#include "core/files/file_writer.hpp"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace Korvanel::dimacs::detail {

// Formats DIMACS text into a large buffer that goes to a FileWriter whole.
class TextOutput {
public:
    explicit TextOutput(file_formats::FileWriter& writer);

    void put(std::string_view text) {
        reserve(text.size());
        for (char c : text) *position_++ = c;
    }

    void put(char c) {
        reserve(1);
        *position_++ = c;
    }

    template <typename Int>
    void putNumber(Int value) {
        reserve(kNumberSpace);
        position_ = std::to_chars(position_, position_ + kNumberSpace, value).ptr;
    }

    // Writes the clause's literals, each followed by a blank, then "0\n".
    template <typename Literals>
    void putClause(const Literals& literals) {
        for (const auto literal : literals) {
            reserve(kNumberSpace + 1);
            position_ = std::to_chars(position_, position_ + kNumberSpace, literal).ptr;
            *position_++ = ' ';
        }
        put(std::string_view("0\n"));
    }

    // Writes out the rest and closes the file, reporting any failure.
    void finish();

private:
    static constexpr std::size_t kNumberSpace = 24;

    void reserve(std::size_t size) {
        if (static_cast<std::size_t>(end_ - position_) < size) flush(size);
    }
    void flush(std::size_t room);

    file_formats::FileWriter& writer_;
    std::unique_ptr<char[]> buffer_;
    char* position_;
    char* end_;
};

}  // namespace Korvanel::dimacs::detail
