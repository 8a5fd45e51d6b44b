#pragma once

#include <cstddef>
#include <memory>

namespace Korvanel::file_formats {

// Bytes every text block has room for after its end, for the reader's own use
// (a sentinel and reads a word at a time).
inline constexpr std::size_t kBlockSlack = 32;

// A run of text: `size` bytes at `data`, followed by kBlockSlack bytes the
// holder may overwrite. Empty at the end of the text.
struct TextBlock {
    char* data = nullptr;
    std::size_t size = 0;
};

namespace detail {

// Largest text block, and the first one: blocks start small and double with
// every fill, so a tiny file costs a tiny buffer.
inline constexpr std::size_t kLargestBlock = std::size_t{1} << 20;
inline constexpr std::size_t kFirstBlock = std::size_t{1} << 16;

// The capacity for fill number `fill` (from 0) of blocks that start at
// `first` bytes.
std::size_t blockCapacity(std::size_t fill, std::size_t first = kFirstBlock) noexcept;

// A block of text under construction; grows on request, keeps its slack.
class BlockBuffer {
public:
    // Makes room for at least `capacity` bytes (not initialised) plus the slack.
    void reserve(std::size_t capacity);
    char* data() noexcept { return data_.get(); }
    std::size_t capacity() const noexcept { return capacity_; }

private:
    std::unique_ptr<char[]> data_;
    std::size_t capacity_ = 0;
};

}  // namespace detail

}  // namespace Korvanel::file_formats
