#include "core/files/text_blocks.hpp"

#include "core/files/dimacs_text.hpp"

#include <algorithm>
#include <cstring>

namespace Korvanel::dimacs::detail {

namespace {

constexpr std::size_t kBlockSize = 1 << 20;

std::size_t removeCarriageReturns(char* data, std::size_t size) {
    if (std::memchr(data, '\r', size) == nullptr) return size;
    return static_cast<std::size_t>(std::remove(data, data + size, '\r') - data);
}

}  // namespace

TextBlocks::TextBlocks(file_formats::FileReader& reader, bool dropCarriageReturns)
    : reader_(reader),
      dropCarriageReturns_(dropCarriageReturns),
      capacity_(kBlockSize),
      buffer_(kBlockSize + kReadAhead) {}

void TextBlocks::grow() {
    capacity_ *= 2;
    buffer_.resize(capacity_ + kReadAhead);
}

bool TextBlocks::next(const char*& begin, const char*& end) {
    // Keep the unfinished line behind the run handed out last time.
    if (handedOut_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + handedOut_, filled_ - handedOut_);
        filled_ -= handedOut_;
        handedOut_ = 0;
    }
    std::size_t searched = 0;  // bytes already known to hold no line feed
    for (;;) {
        if (ended_) {
            if (filled_ == 0) return false;
            buffer_[filled_++] = '\n';  // closes the last line; the read-ahead space has room
            handedOut_ = filled_;
            begin = buffer_.data();
            end = begin + filled_;
            return true;
        }
        if (filled_ == capacity_) grow();
        std::size_t got = reader_.read(buffer_.data() + filled_, capacity_ - filled_);
        if (got == 0) {
            ended_ = true;
            continue;
        }
        if (dropCarriageReturns_) got = removeCarriageReturns(buffer_.data() + filled_, got);
        filled_ += got;
        const char* data = buffer_.data();
        const void* lastFeed = memrchr(data + searched, '\n', filled_ - searched);
        if (lastFeed == nullptr) {
            searched = filled_;
            continue;
        }
        handedOut_ = static_cast<std::size_t>(static_cast<const char*>(lastFeed) - data) + 1;
        begin = data;
        end = data + handedOut_;
        return true;
    }
}

}  // namespace Korvanel::dimacs::detail
