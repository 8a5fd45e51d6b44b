#pragma once

// A zstd decompressing input filter in the Boost.Iostreams style that, unlike
// the stock filter, reports a file whose last frame is incomplete.

#include <boost/iostreams/categories.hpp>
#include <boost/iostreams/read.hpp>

#include <cstddef>
#include <ios>
#include <memory>

namespace Korvanel::file_formats::detail {

class ZstdDecompressor {
public:
    using char_type = char;
    struct category : boost::iostreams::multichar_input_filter_tag,
                      boost::iostreams::closable_tag {};

    explicit ZstdDecompressor(std::size_t bufferSize);

    template <typename Source>
    std::streamsize read(Source& source, char* data, std::streamsize size) {
        State& state = *state_;
        std::size_t produced = 0;
        const auto wanted = static_cast<std::size_t>(size);
        while (produced < wanted) {
            if (!state.hasInput() && !state.inputEnded()) {
                const std::streamsize got =
                    boost::iostreams::read(source, state.inputBuffer(), state.inputCapacity());
                if (got < 0) {
                    state.endInput();
                } else {
                    state.supply(static_cast<std::size_t>(got));
                }
                continue;
            }
            if (!state.hasInput()) {
                const std::size_t step = state.drain(data + produced, wanted - produced);
                if (step == 0) break;
                produced += step;
                continue;
            }
            produced += state.decompress(data + produced, wanted - produced);
        }
        return produced > 0 ? static_cast<std::streamsize>(produced) : -1;
    }

    template <typename Source>
    void close(Source&) {
        state_->reset();
    }

private:
    class State {
    public:
        explicit State(std::size_t bufferSize);
        ~State();
        State(const State&) = delete;
        State& operator=(const State&) = delete;

        char* inputBuffer() noexcept;
        std::streamsize inputCapacity() const noexcept;
        bool hasInput() const noexcept { return inputPos_ < inputSize_; }
        bool inputEnded() const noexcept { return inputEnded_; }
        void endInput() noexcept { inputEnded_ = true; }
        void supply(std::size_t size) noexcept;
        // Decompresses into [data, data+size); returns the bytes produced.
        std::size_t decompress(char* data, std::size_t size);
        // After the input ended: flushes what the decoder still holds; returns
        // 0 once the last frame is complete, throws when it is incomplete.
        std::size_t drain(char* data, std::size_t size);
        void reset() noexcept;

    private:
        struct Context;
        std::unique_ptr<Context> context_;
        std::unique_ptr<char[]> input_;
        std::size_t capacity_;
        std::size_t inputPos_ = 0;
        std::size_t inputSize_ = 0;
        std::size_t frameRemaining_ = 1;  // zstd's hint; 0 between frames
        bool inputEnded_ = false;
        bool sawData_ = false;
    };

    std::shared_ptr<State> state_;
};

}  // namespace Korvanel::file_formats::detail
