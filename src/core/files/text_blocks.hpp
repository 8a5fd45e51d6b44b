#pragma once

#include "core/files/dimacs_text.hpp"
#include "core/files/file_reader.hpp"

#include <cstddef>
#include <vector>

namespace Korvanel::dimacs::detail {

// Reads a file's text in large blocks of whole lines.
class TextBlocks {
public:
    // With `dropCarriageReturns`, every '\r' is removed from the text.
    TextBlocks(file_formats::FileReader& reader, bool dropCarriageReturns);

    // The next run of complete lines as [begin, end); every line, the last
    // one of the file included, ends with '\n', and kReadAhead bytes after
    // `end` are readable. The run stays valid until the next call. Returns
    // false at the end of the text.
    bool next(const char*& begin, const char*& end);

private:
    void grow();

    file_formats::FileReader& reader_;
    bool dropCarriageReturns_;
    std::size_t capacity_;  // room for text; the buffer has kReadAhead more
    std::vector<char> buffer_;
    std::size_t handedOut_ = 0;  // bytes given to the caller by the last call
    std::size_t filled_ = 0;     // bytes of text in the buffer
    bool ended_ = false;
};

// Calls `onLine(p, end)` for every line of the text that is neither empty nor
// a comment ('c' first): p is the line's first byte, `end` the end of its run.
// onLine returns the position after the line's '\n'.
template <typename OnLine>
void forEachContentLine(TextBlocks& blocks, OnLine&& onLine) {
    const char* p;
    const char* end;
    while (blocks.next(p, end)) {
        while (p != end) {
            if (*p == '\n') {
                ++p;
            } else if (*p == 'c') {
                p = lineEnd(p, end) + 1;
            } else {
                p = onLine(p, end);
            }
        }
    }
}

}  // namespace Korvanel::dimacs::detail
