#pragma once

#include "core/files/dimacs_text.hpp"
#include "core/files/file_reader.hpp"

namespace Korvanel::dimacs::detail {

// A file's text as the DIMACS scanner reads it: block after block, straight
// from the reader's buffers. Lines and tokens may run across blocks.
//
// Every '\r' of the text is handed on as '\n': a lone carriage return ends a
// line as a line feed does, and a CR LF pair reads as a line end followed by
// an empty line, which the scanner skips. Each byte is replaced on its own,
// so a pair split between two blocks reads as one in a single block does.
class TextBlocks {
public:
    explicit TextBlocks(file_formats::FileReader& reader) : reader_(reader) {}

    // The next run of text as [begin, end): *end is a '\n' that is not part
    // of the text, and kReadAhead bytes after `end` are readable. The run
    // stays valid until the next call. Returns false at the end of the text.
    bool next(const char*& begin, const char*& end);

private:
    file_formats::FileReader& reader_;
};

static_assert(1 + kReadAhead <= file_formats::kBlockSlack);

}  // namespace Korvanel::dimacs::detail
