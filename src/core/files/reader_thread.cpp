#include "core/files/reader_thread.hpp"

#include "core/files/clause_batch.hpp"
#include "core/files/producer_thread.hpp"

#include <optional>
#include <type_traits>

namespace Korvanel::dimacs::detail {

namespace {

using file_formats::CallerHooks;
using file_formats::FileReader;
using Producer = file_formats::detail::ProducerThread<ClauseBatch>;

constexpr std::size_t kBatches = 3;

// Where the reader on the reader thread puts its clauses: batches handed to
// the caller's thread as they fill.
class BatchSink {
public:
    explicit BatchSink(Producer& producer) : producer_(producer) {}

    template <typename Container>
    Container& as() {
        if constexpr (std::is_same_v<Container, ClauseContainer>) {
            return cnf_;
        } else {
            return wcnf_;
        }
    }

    // Hands over the batch under way.
    void flush() {
        if (batch_ != nullptr && !batch_->empty()) producer_.publish();
        batch_ = nullptr;
    }

private:
    class Cnf final : public ClauseContainer {
    public:
        explicit Cnf(BatchSink& sink) : sink_(sink) {}
        uint64_t max_var() const override { return 0; }
        void set_minimum_var(uint64_t) override {}
        void add_clause(const Clause& clause) override {
            sink_.batch().add(clause);
            sink_.added();
        }

    private:
        BatchSink& sink_;
    };

    class Wcnf final : public WClauseContainer {
    public:
        explicit Wcnf(BatchSink& sink) : sink_(sink) {}
        uint64_t max_var() const override { return 0; }
        void set_minimum_var(uint64_t) override {}
        void add_clause(const Clause& clause, Weight weight) override {
            sink_.batch().add(clause, weight);
            sink_.added();
        }

    private:
        BatchSink& sink_;
    };

    ClauseBatch& batch() {
        if (batch_ == nullptr) {
            batch_ = &producer_.acquire();
            batch_->clear();
        }
        return *batch_;
    }

    void added() {
        if (batch_->full()) flush();
    }

    Producer& producer_;
    ClauseBatch* batch_ = nullptr;  // the batch under way
    Cnf cnf_{*this};
    Wcnf wcnf_{*this};
};

// The interruption checks of the reader thread, run while it waits and at
// most every kInterruptionCheckMs between blocks: they end the thread once it
// must stop, and hand over the clauses read so far, so that the clauses before
// a stalled input are delivered.
class ReaderWaits final : public CallerHooks {
public:
    ReaderWaits(const CallerHooks& stop, BatchSink& sink) : stop_(stop), sink_(sink) {}
    void checkInterruption() const override {
        stop_.checkInterruption();
        sink_.flush();
    }
    bool checksInterruption() const override { return true; }

private:
    const CallerHooks& stop_;
    BatchSink& sink_;
};

}  // namespace

FileReader openUnlocked(const std::filesystem::path& path, const CallerHooks& caller) {
    std::optional<FileReader> file;
    caller.runUnlocked([&] { file.emplace(path, caller); });
    return std::move(*file);
}

template <typename Container>
void readInto(FileReader& file, Container& container, const CallerHooks& caller,
              const std::function<void(Container&)>& read) {
    if (file.isSmall()) {
        read(container);
        return;
    }
    Producer thread(kBatches, [&file, &read](Producer& producer) {
        BatchSink sink(producer);
        const ReaderWaits waits(producer.stopHooks(), sink);
        file.moveToHelperThread(waits, producer.stopFd());
        try {
            read(sink.as<Container>());
        } catch (...) {
            sink.flush();  // the clauses before the error
            throw;
        }
        sink.flush();
    });
    file_formats::PeriodicInterruptionCheck checkInterruption(caller);
    for (;;) {
        ClauseBatch* batch = nullptr;
        caller.runUnlocked([&] { batch = thread.next(caller); });
        if (batch == nullptr) return;
        batch->deliverTo(container);
        checkInterruption();
    }
}

template void readInto<ClauseContainer>(FileReader&, ClauseContainer&, const CallerHooks&,
                                        const std::function<void(ClauseContainer&)>&);
template void readInto<WClauseContainer>(FileReader&, WClauseContainer&, const CallerHooks&,
                                         const std::function<void(WClauseContainer&)>&);

}  // namespace Korvanel::dimacs::detail
