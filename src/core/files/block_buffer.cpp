/*
 * Sizes growing text blocks and holds a buffer's storage.
 */
#include "core/files/block_buffer.hpp"

#include <algorithm>

namespace Korvanel::file_formats::detail {

std::size_t blockCapacity(std::size_t fill, std::size_t first) noexcept {
    std::size_t capacity = first;
    // Doubles once per fill, capped: fill 2 from 65536 gives 262144.
    for (; fill > 0 && capacity < kLargestBlock; --fill) capacity *= 2;
    return std::min(capacity, kLargestBlock);
}

void BlockBuffer::reserve(std::size_t capacity) {
    // The data_ check makes reserve(0) on a fresh buffer still allocate the slack.
    if (capacity <= capacity_ && data_) return;
    data_.reset(new char[capacity + kBlockSlack]);
    capacity_ = capacity;
}

}  // namespace Korvanel::file_formats::detail
