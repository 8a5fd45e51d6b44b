#include "core/files/text_blocks.hpp"

#include <cstring>

namespace Korvanel::dimacs::detail {

namespace {

// Turns every '\r' of [data, data + size) into '\n'.
void carriageReturnsToLineFeeds(char* data, std::size_t size) noexcept {
    char* p = static_cast<char*>(std::memchr(data, '\r', size));
    if (p == nullptr) return;
    // Written unconditionally so that the loop runs a vector at a time.
    for (char* const end = data + size; p != end; ++p) {
        const char c = *p;
        *p = c == '\r' ? '\n' : c;
    }
}

}  // namespace

bool TextBlocks::next(const char*& begin, const char*& end) {
    const file_formats::TextBlock block = reader_.nextBlock();
    if (block.size == 0) return false;
    carriageReturnsToLineFeeds(block.data, block.size);
    block.data[block.size] = '\n';
    std::memset(block.data + block.size + 1, 0, kReadAhead);
    begin = block.data;
    end = block.data + block.size;
    return true;
}

}  // namespace Korvanel::dimacs::detail
