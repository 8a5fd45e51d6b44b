#include "core/files/text_output.hpp"

#include <algorithm>

namespace Korvanel::dimacs::detail {

namespace {

constexpr std::size_t kOutputBlock = 1 << 20;

}  // namespace

TextOutput::TextOutput(file_formats::FileWriter& writer)
    : writer_(writer),
      buffer_(new char[kOutputBlock]),
      position_(buffer_.get()),
      end_(buffer_.get() + kOutputBlock) {}

void TextOutput::flush(std::size_t room) {
    writer_.write(buffer_.get(), static_cast<std::size_t>(position_ - buffer_.get()));
    std::size_t capacity = static_cast<std::size_t>(end_ - buffer_.get());
    if (room > capacity) {
        capacity = std::max(room, capacity * 2);
        buffer_.reset(new char[capacity]);
    }
    position_ = buffer_.get();
    end_ = buffer_.get() + capacity;
}

void TextOutput::finish() {
    flush(0);
    writer_.close();
}

}  // namespace Korvanel::dimacs::detail
