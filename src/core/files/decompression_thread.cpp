/*
 * Runs the decoder on a producer thread that fills slots with decoded text. It publishes each
 * nonempty slot and stops after the decoder reports the end.
 */
#include "core/files/decompression_thread.hpp"

namespace Korvanel::file_formats::detail {

DecompressionThread::DecompressionThread(Decoder& decoder, RawInput& input)
    : thread_(kSlots, [&decoder, &input](ProducerThread<Slot>& producer) {
          // Reads now wait on the producer's stop descriptor, with no caller hooks, so stopping
          // the thread ends a blocked read.
          input.setWait(Wait{nullptr, producer.stopFd()});
          for (std::size_t fill = 0;; ++fill) {
              Slot& slot = producer.acquire();
              slot.buffer.reserve(blockCapacity(fill));
              slot.size = 0;
              std::size_t got = 1;
              try {
                  // A slot is filled by repeated reads until its capacity is used or a read
                  // returns 0.
                  while (slot.size < slot.buffer.capacity() && got > 0) {
                      got = decoder.read(slot.buffer.data() + slot.size, slot.buffer.capacity() - slot.size);
                      slot.size += got;
                  }
              } catch (...) {
                  if (slot.size > 0) producer.publish();  // the text before the error
                  throw;
              }
              if (slot.size > 0) producer.publish();
              // got is 0 only at the end, so this returns after the last, possibly partial, slot
              // is published.
              if (got == 0) return;
          }
      }) {}

TextBlock DecompressionThread::next(const CallerHooks& caller) {
    Slot* slot = thread_.next(caller);
    // A null slot becomes an empty block, marking the end of the text.
    return slot != nullptr ? TextBlock{slot->buffer.data(), slot->size} : TextBlock{};
}

}  // namespace Korvanel::file_formats::detail
