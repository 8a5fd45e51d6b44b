#pragma once

#include "core/files/caller_hooks.hpp"
#include "core/files/compression_format.hpp"
#include "core/files/file_writer.hpp"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

namespace Korvanel::dimacs::detail {

// Formats DIMACS text into a large buffer that goes to a FileWriter whole.
// Where a relative path starts is taken with the caller's lock held; the
// look-up, opening, writing and closing the file run with it released;
// formatting (which reads the caller's formula) runs with it held, and the
// buffer is written out only between clauses. Once the file is open and after
// each buffer written out, the caller confirms that its formula may still be
// read (CallerHooks::checkObjectsReadable). Unless finish() succeeds, the file
// is abandoned: it never passes for a complete one.
class TextOutput {
public:
    TextOutput(const std::filesystem::path& path, file_formats::CompressionFormat compression,
               const file_formats::CallerHooks& caller);
    ~TextOutput();
    TextOutput(const TextOutput&) = delete;
    TextOutput& operator=(const TextOutput&) = delete;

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

    // Writes the clause's literals, each followed by a blank, then "0\n";
    // then writes the buffer out once it is full.
    template <typename Literals>
    void putClause(const Literals& literals) {
        for (const auto literal : literals) {
            reserve(kNumberSpace + 1);
            position_ = std::to_chars(position_, position_ + kNumberSpace, literal).ptr;
            *position_++ = ' ';
        }
        put(std::string_view("0\n"));
        if (static_cast<std::size_t>(position_ - buffer_.get()) >= kOutputBlock) writeOut();
    }

    // Writes out the rest and closes the file, reporting any failure.
    void finish();

private:
    static constexpr std::size_t kNumberSpace = 24;
    static constexpr std::size_t kOutputBlock = std::size_t{1} << 20;

    void reserve(std::size_t size) {
        if (static_cast<std::size_t>(end_ - position_) < size) grow(size);
    }
    void grow(std::size_t room);
    void writeOut();

    const file_formats::CallerHooks& caller_;
    file_formats::PeriodicInterruptionCheck checkInterruption_{caller_};
    std::optional<file_formats::FileWriter> writer_;
    std::unique_ptr<char[]> buffer_;
    char* position_ = nullptr;
    char* end_ = nullptr;
};

// The literals of a clause that is its literals.
struct ClauseItself {
    template <typename Literals>
    const Literals& operator()(const Literals& literals) const noexcept {
        return literals;
    }
};

[[noreturn]] void throwZeroLiteral(const char* kind, std::size_t index);

// Refuses a clause that holds the literal 0, which DIMACS reads as the end of
// a clause: std::invalid_argument naming the clause's index in `clauses` and
// `kind` ("clause", "hard clause", "soft clause"). `literalsOf` gives an
// element's literals.
template <typename Clauses, typename LiteralsOf = ClauseItself>
void refuseZeroLiterals(const Clauses& clauses, const char* kind, LiteralsOf literalsOf = {}) {
    for (std::size_t i = 0; i < clauses.size(); ++i) {
        bool zero = false;
        for (const std::int64_t literal : literalsOf(clauses[i])) zero |= literal == 0;
        if (zero) throwZeroLiteral(kind, i);
    }
}

}  // namespace Korvanel::dimacs::detail
