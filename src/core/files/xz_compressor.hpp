#pragma once

// An xz compressing output filter in the Boost.Iostreams style that, unlike
// the stock filter, hands control back while the encoder waits for its worker
// thread, so that a long write can be interrupted.

#include <boost/iostreams/categories.hpp>
#include <boost/iostreams/write.hpp>

#include <cstddef>
#include <functional>
#include <ios>
#include <memory>

namespace Korvanel::file_formats::detail {

// liblzma's multi-threaded stream encoder: preset 2, one worker thread, block
// size chosen by the library, CRC32 check. The worker lives as long as the
// filter's state.
class XzCompressor {
public:
    using char_type = char;
    struct category : boost::iostreams::multichar_output_filter_tag,
                      boost::iostreams::closable_tag {};

    // `pause` runs every time the encoder returns, at least every
    // kInterruptionCheckMs while it waits for its worker; it may throw to end
    // the write.
    XzCompressor(std::size_t bufferSize, std::function<void()> pause);

    template <typename Sink>
    std::streamsize write(Sink& sink, const char* data, std::streamsize size) {
        State& state = *state_;
        state.supply(data, static_cast<std::size_t>(size));
        while (state.hasInput()) {
            state.encode(/*finish=*/false);
            drain(sink);
        }
        return size;
    }

    // Finishes the stream.
    template <typename Sink>
    void close(Sink& sink) {
        State& state = *state_;
        bool ended = false;
        while (!ended) {
            ended = state.encode(/*finish=*/true);
            drain(sink);
        }
    }

private:
    class State {
    public:
        State(std::size_t bufferSize, std::function<void()> pause);
        ~State();
        State(const State&) = delete;
        State& operator=(const State&) = delete;

        void supply(const char* data, std::size_t size) noexcept;
        bool hasInput() const noexcept;
        // One step of the encoder, then `pause`; true once the stream has ended.
        bool encode(bool finish);
        // The output produced since the last take.
        const char* output() const noexcept;
        std::size_t outputSize() const noexcept;
        void outputTaken() noexcept;

    private:
        struct Stream;
        std::unique_ptr<Stream> stream_;
        std::unique_ptr<char[]> buffer_;
        std::size_t capacity_;
        std::function<void()> pause_;
    };

    template <typename Sink>
    void drain(Sink& sink) {
        State& state = *state_;
        const char* data = state.output();
        std::size_t size = state.outputSize();
        while (size > 0) {
            const std::streamsize put = boost::iostreams::write(sink, data, static_cast<std::streamsize>(size));
            if (put <= 0) throw std::ios_base::failure("xz: the compressed data could not be written");
            data += put;
            size -= static_cast<std::size_t>(put);
        }
        state.outputTaken();
    }

    std::shared_ptr<State> state_;
};

}  // namespace Korvanel::file_formats::detail
