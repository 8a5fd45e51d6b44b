#pragma once

#include "core/files/dimacs_text.hpp"
#include "core/files/file_reader.hpp"

namespace Korvanel::dimacs::detail {

// A file's text as the DIMACS scanner reads it: block after block, straight
// from the reader's buffers. Lines and tokens may run across blocks.
class TextBlocks {
public:
    // With `dropCarriageReturns`, every '\r' is removed from the text.
    TextBlocks(file_formats::FileReader& reader, bool dropCarriageReturns)
        : reader_(reader), dropCarriageReturns_(dropCarriageReturns) {}

    // The next run of text as [begin, end): *end is a '\n' that is not part
    // of the text, and kReadAhead bytes after `end` are readable. The run
    // stays valid until the next call. Returns false at the end of the text.
    bool next(const char*& begin, const char*& end);

private:
    file_formats::FileReader& reader_;
    bool dropCarriageReturns_;
};

static_assert(1 + kReadAhead <= file_formats::kBlockSlack);

}  // namespace Korvanel::dimacs::detail
