#include "core/files/text_blocks.hpp"

#include <algorithm>
#include <cstring>

namespace Korvanel::dimacs::detail {

namespace {

std::size_t removeCarriageReturns(char* data, std::size_t size) {
    if (std::memchr(data, '\r', size) == nullptr) return size;
    return static_cast<std::size_t>(std::remove(data, data + size, '\r') - data);
}

}  // namespace

bool TextBlocks::next(const char*& begin, const char*& end) {
    for (;;) {
        const file_formats::TextBlock block = reader_.nextBlock();
        if (block.size == 0) return false;
        std::size_t size = block.size;
        if (dropCarriageReturns_) size = removeCarriageReturns(block.data, size);
        if (size == 0) continue;
        block.data[size] = '\n';
        std::memset(block.data + size + 1, 0, kReadAhead);
        begin = block.data;
        end = block.data + size;
        return true;
    }
}

}  // namespace Korvanel::dimacs::detail
