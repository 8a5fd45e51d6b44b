#pragma once

// The walk over a DIMACS text shared by the CNF and WCNF readers.

#include "core/files/dimacs_text.hpp"
#include "core/files/file_reader.hpp"
#include "core/files/text_blocks.hpp"

#include <cstdint>
#include <cstring>

namespace Korvanel::dimacs::detail {

// How a line is read, as its reader decides at the line's first byte that is
// not a blank.
enum class LineKind {
    Skip,      // a comment or an ignored line
    Integers,  // integer tokens up to the line's end
    Header,    // a header line, handed over whole
    Weight,    // a weight token, then integer tokens
};

// Walks a DIMACS text block by block and tells its Reader what it finds:
//   LineKind startLine(char first, bool indented)   a line holding more than blanks
//   void integer(std::int64_t value)                an integer token
//   void headerPiece(const char* b, const char* e)  the bytes of a Header line, piece by piece,
//   void headerEnd()                                then its end
//   void weight(const char* b, const char* e)       the token that starts a Weight line (when
//                                                   Reader::kWeighted), whole, or else
//   void weightPiece(const char* b, const char* e)  piece by piece when it runs across blocks,
//   void weightEnd()                                then its end
// A line that is empty or holds only blanks is skipped. Lines and tokens may
// run across blocks; between blocks only the unfinished token is kept (an
// integer's sign and value so far, the header's or weight's bytes in the
// Reader), so memory does not grow with a line. An integer whose digits
// already exceed 64 bits is invalid as soon as they are read.
template <typename Reader>
class DimacsScanner {
public:
    explicit DimacsScanner(Reader& reader) : reader_(reader) {}

    // Walks all of `blocks`; the end of the text ends the last line.
    void scanAll(TextBlocks& blocks) {
        const char* begin;
        const char* end;
        while (blocks.next(begin, end)) scan(begin, end);
        static constexpr char kLastLineEnd[2 + kReadAhead] = {'\n', '\n'};
        scan(kLastLineEnd, kLastLineEnd + 1);
    }

private:
    enum class Mode { LineStart, Indented, Skip, Integers, Header, Weight };

    // Walks [p, end): *end is a '\n' that ends the block, not a line.
    void scan(const char* p, const char* end) {
        while (p != nullptr) {
            switch (mode_) {
                case Mode::LineStart:
                case Mode::Indented: p = startLine(p, end); break;
                case Mode::Skip: p = skipLine(p, end); break;
                case Mode::Integers: p = scanIntegers(p, end); break;
                case Mode::Header: p = scanHeader(p, end); break;
                case Mode::Weight: p = scanWeight(p, end); break;
            }
        }
    }

    // Each step below returns where the walk goes on, or nullptr at the
    // block's end.

    const char* startLine(const char* p, const char* end) {
        bool indented = mode_ == Mode::Indented;
        for (;;) {
            if (isBlank(*p)) {
                p = skipBlanks(p);
                indented = true;
            }
            if (*p != '\n') break;
            if (p == end) {
                mode_ = indented ? Mode::Indented : Mode::LineStart;
                return nullptr;
            }
            ++p;
            indented = false;
        }
        switch (reader_.startLine(*p, indented)) {
            case LineKind::Skip: mode_ = Mode::Skip; break;
            case LineKind::Integers: mode_ = Mode::Integers; break;
            case LineKind::Header: mode_ = Mode::Header; break;
            case LineKind::Weight: mode_ = Mode::Weight; break;
        }
        return p;
    }

    static const char* lineEnd(const char* p, const char* end) noexcept {
        return static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p) + 1));
    }

    const char* skipLine(const char* p, const char* end) {
        const char* eol = lineEnd(p, end);
        if (eol == end) return nullptr;
        mode_ = Mode::LineStart;
        return eol + 1;
    }

    const char* scanHeader(const char* p, const char* end) {
        const char* eol = lineEnd(p, end);
        reader_.headerPiece(p, eol);
        if (eol == end) return nullptr;
        reader_.headerEnd();
        mode_ = Mode::LineStart;
        return eol + 1;
    }

    const char* scanWeight(const char* p, const char* end) {
        if constexpr (Reader::kWeighted) {
            const char* q = p;
            while (!isBlank(*q) && *q != '\n') ++q;
            if (q != end && !weightInPieces_) {
                reader_.weight(p, q);
            } else {
                reader_.weightPiece(p, q);
                weightInPieces_ = true;
                if (q == end) return nullptr;
                reader_.weightEnd();
                weightInPieces_ = false;
            }
            mode_ = Mode::Integers;
            return q;
        } else {
            return p;
        }
    }

    const char* scanIntegers(const char* p, const char* end) {
        if (partial_) {
            p = resumeInteger(p, end);
            if (p == nullptr) return nullptr;
        }
        for (;;) {
            p = skipBlanks(p);
            if (*p == '\n') {
                if (p == end) return nullptr;
                mode_ = Mode::LineStart;
                return p + 1;
            }
            bool negative = false;
            if (*p == '-' || *p == '+') {
                negative = *p == '-';
                ++p;
            }
            const char* digits = p;
            std::uint64_t magnitude;
            p = scanDigits(p, magnitude);
            if (p == end) {
                beginPartial(negative, digits, p);
                return nullptr;
            }
            if (p == digits) throwInvalidCharacter();
            if (p - digits > 18) magnitude = longDigitValue(digits, p);
            reader_.integer(toInteger(negative, magnitude));
        }
    }

    // An integer token that reaches the block's end.
    void beginPartial(bool negative, const char* digits, const char* end) {
        partial_ = true;
        partialNegative_ = negative;
        partialHasDigits_ = false;
        partialMagnitude_ = 0;
        appendDigits(digits, end);
    }

    void appendDigits(const char* begin, const char* end) {
        if (begin == end) return;
        partialHasDigits_ = true;
        const std::uint64_t largest = largestMagnitude(partialNegative_);
        for (; begin != end; ++begin) {
            std::uint64_t next;
            if (__builtin_mul_overflow(partialMagnitude_, std::uint64_t{10}, &next) ||
                __builtin_add_overflow(next, static_cast<std::uint64_t>(*begin - '0'), &next) ||
                next > largest) {
                throwInvalidCharacter();
            }
            partialMagnitude_ = next;
        }
    }

    // Goes on with the integer token of the previous block.
    const char* resumeInteger(const char* p, const char* end) {
        const char* q = p;
        while (isDigit(*q)) ++q;
        appendDigits(p, q);
        if (q == end) return nullptr;
        partial_ = false;
        if (!partialHasDigits_) throwInvalidCharacter();
        reader_.integer(toInteger(partialNegative_, partialMagnitude_));
        return q;
    }

    Reader& reader_;
    Mode mode_ = Mode::LineStart;
    bool weightInPieces_ = false;  // a weight token runs across blocks
    bool partial_ = false;  // an integer token runs on into the next block
    bool partialNegative_ = false;
    bool partialHasDigits_ = false;
    std::uint64_t partialMagnitude_ = 0;
};

// Reads all of `file` with a Reader over `container`, then lets the Reader
// check what the end of the text leaves. Damage that the decoder finds
// shortly after wrong text is reported instead of the text's error.
template <typename Reader, typename Container>
void readDimacs(file_formats::FileReader& file, Container& container) {
    TextBlocks blocks(file);
    Reader reader(container);
    try {
        DimacsScanner<Reader>(reader).scanAll(blocks);
        reader.finish();
    } catch (const TextFault&) {
        file.reportDamageAhead();
        throw;
    }
}

}  // namespace Korvanel::dimacs::detail
