#include "core/files/block_buffer.hpp"

#include <algorithm>

namespace Korvanel::file_formats::detail {

std::size_t blockCapacity(std::size_t fill, std::size_t limit) noexcept {
    const std::size_t growing = fill < 4 ? kFirstBlock << fill : kLargestBlock;
    return limit == 0 ? growing : std::min(growing, limit);
}

void BlockBuffer::reserve(std::size_t capacity) {
    if (capacity <= capacity_ && data_) return;
    data_.reset(new char[capacity + kBlockSlack]);
    capacity_ = capacity;
}

}  // namespace Korvanel::file_formats::detail
