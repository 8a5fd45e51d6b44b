#include "python/trampolines/class_answers.hpp"

#include <atomic>
#include <memory>
#include <new>
#include <unordered_map>
#include <vector>

namespace korvanel_python::class_answers {

namespace {

// Answers are packed by groups of operations into words that also hold the
// tag they were stored under: the tag in the upper half, two bits per
// operation in the lower half.
constexpr std::size_t operations_per_word = 16;
constexpr std::size_t words_per_class = (max_operations + operations_per_word - 1) / operations_per_word;

struct Entry {
    std::atomic<PyTypeObject *> type{nullptr};  // null: free
    std::atomic<uint64_t> words[words_per_class] = {};
};

unsigned int tag_of(uint64_t word) noexcept { return static_cast<unsigned int>(word >> 32); }
unsigned int shift_of(std::size_t operation) noexcept { return 2 * (operation % operations_per_word); }

// Open addressing with linear probing, at most half full. Removing an entry
// moves the later entries of its run back instead of leaving a marker, so the
// table does not fill up with the remains of freed classes.
class Table {
public:
    explicit Table(std::size_t capacity) : mask_(capacity - 1), entries_(new Entry[capacity]) {}

    std::size_t capacity() const noexcept { return mask_ + 1; }

    // Needs no lock; the entry may change while it is read.
    const Entry *find(PyTypeObject *type) const noexcept {
        std::size_t i = home(type);
        for (std::size_t probes = capacity(); probes > 0; --probes, i = next(i)) {
            PyTypeObject *key = entries_[i].type.load(std::memory_order_acquire);
            if (key == type) return &entries_[i];
            if (!key) return nullptr;
        }
        return nullptr;
    }

    // The members below are for writers, which hold the interpreter lock.

    Entry *find(PyTypeObject *type) noexcept {
        return const_cast<Entry *>(static_cast<const Table *>(this)->find(type));
    }

    // A new entry without words for a class that has none; the table must
    // have room.
    Entry &add(PyTypeObject *type) noexcept {
        std::size_t i = home(type);
        while (entries_[i].type.load(std::memory_order_relaxed)) i = next(i);
        for (auto &word : entries_[i].words) word.store(0, std::memory_order_relaxed);
        entries_[i].type.store(type, std::memory_order_release);
        return entries_[i];
    }

    void remove(Entry &entry) noexcept {
        std::size_t hole = static_cast<std::size_t>(&entry - entries_.get());
        for (std::size_t i = next(hole);; i = next(i)) {
            PyTypeObject *key = entries_[i].type.load(std::memory_order_relaxed);
            if (!key) break;
            std::size_t start = home(key);
            // The entry stays where it is when its home lies after the hole.
            bool stays = hole <= i ? hole < start && start <= i : hole < start || start <= i;
            if (stays) continue;
            copy(entries_[i], entries_[hole]);
            hole = i;
        }
        entries_[hole].type.store(nullptr, std::memory_order_release);
    }

    // Copies the words first: a reader that finds the class at its new place
    // reads its words or words of other tags.
    static void copy(const Entry &from, Entry &to) noexcept {
        for (std::size_t i = 0; i < words_per_class; ++i)
            to.words[i].store(from.words[i].load(std::memory_order_relaxed), std::memory_order_release);
        to.type.store(from.type.load(std::memory_order_relaxed), std::memory_order_release);
    }

    void copy_into(Table &larger) const noexcept {
        for (std::size_t i = 0; i < capacity(); ++i)
            if (PyTypeObject *key = entries_[i].type.load(std::memory_order_relaxed))
                copy(entries_[i], larger.add(key));
    }

private:
    std::size_t home(PyTypeObject *type) const noexcept {
        auto address = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(type));
        return static_cast<std::size_t>((address * 0x9E3779B97F4A7C15ull) >> 32) & mask_;
    }
    std::size_t next(std::size_t i) const noexcept { return (i + 1) & mask_; }

    std::size_t mask_;
    std::unique_ptr<Entry[]> entries_;
};

constexpr std::size_t first_capacity = 16;

// The table that readers search.
std::atomic<Table *> current{nullptr};

PyObject *forget_class(PyObject *, PyObject *reference);
PyMethodDef forget_definition = {"forget_class", forget_class, METH_O, nullptr};

// What writers keep, with the interpreter lock.
struct Writers {
    // Every table made, the current one last: a reader may still be in an older one.
    std::vector<std::unique_ptr<Table>> tables;
    std::size_t classes = 0;
    // The weak reference to each class in the table, which forgets it when it is freed.
    std::unordered_map<PyObject *, PyTypeObject *> watches;
    PyObject *forget = nullptr;
};

// Never destroyed: readers without the lock may be in a table at any moment,
// also while the process exits.
Writers &writers() {
    static Writers *state = new Writers();
    return *state;
}

// Whether the class now has a weak reference that forgets it when it is freed.
bool watch(Writers &state, PyTypeObject *type) noexcept {
    if (!state.forget) state.forget = PyCFunction_New(&forget_definition, nullptr);
    PyObject *reference =
        state.forget ? PyWeakref_NewRef(reinterpret_cast<PyObject *>(type), state.forget) : nullptr;
    if (!reference) {
        PyErr_Clear();
        return false;
    }
    try {
        state.watches.emplace(reference, type);
    } catch (const std::bad_alloc &) {
        Py_DECREF(reference);
        return false;
    }
    return true;
}

// A table with room for one more class.
Table *table_with_room(Writers &state) {
    Table *table = current.load(std::memory_order_relaxed);
    if (table && (state.classes + 1) * 2 <= table->capacity()) return table;
    state.tables.reserve(state.tables.size() + 1);
    auto larger = std::make_unique<Table>(table ? 2 * table->capacity() : first_capacity);
    if (table) table->copy_into(*larger);
    current.store(larger.get(), std::memory_order_release);
    state.tables.push_back(std::move(larger));
    return state.tables.back().get();
}

Entry *find_current(PyTypeObject *type) noexcept {
    Table *table = current.load(std::memory_order_relaxed);
    return table ? table->find(type) : nullptr;
}

// The entry of a class that has none, or null if none can be made.
Entry *add_class(PyTypeObject *type) noexcept {
    Writers &state = writers();
    // Watching may run a collection, and with it finalisers that reach this
    // store again: the table is taken only afterwards.
    if (!watch(state, type)) return nullptr;
    if (Entry *entry = find_current(type)) return entry;
    try {
        Entry *entry = &table_with_room(state)->add(type);
        ++state.classes;
        return entry;
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

PyObject *forget_class(PyObject *, PyObject *reference) {
    Writers &state = writers();
    auto watched = state.watches.find(reference);
    if (watched != state.watches.end()) {
        if (Entry *entry = find_current(watched->second)) {
            current.load(std::memory_order_relaxed)->remove(*entry);
            --state.classes;
        }
        state.watches.erase(watched);
        Py_DECREF(reference);
    }
    Py_RETURN_NONE;
}

}  // namespace

MethodAnswer load(PyTypeObject *type, unsigned int tag, std::size_t operation) noexcept {
    const Table *table = current.load(std::memory_order_acquire);
    const Entry *entry = table ? table->find(type) : nullptr;
    if (!entry) return MethodAnswer::unknown;
    uint64_t word = entry->words[operation / operations_per_word].load(std::memory_order_acquire);
    if (tag_of(word) != tag) return MethodAnswer::unknown;
    return static_cast<MethodAnswer>((word >> shift_of(operation)) & 3);
}

void store(PyTypeObject *type, unsigned int tag, std::size_t operation, MethodAnswer answer) noexcept {
    Entry *entry = find_current(type);
    if (!entry) entry = add_class(type);
    if (!entry) return;
    std::atomic<uint64_t> &word = entry->words[operation / operations_per_word];
    uint64_t stored = word.load(std::memory_order_relaxed);
    uint64_t answers = tag_of(stored) == tag ? stored & 0xFFFFFFFFu : 0;  // those of another tag are stale
    unsigned int shift = shift_of(operation);
    answers = (answers & ~(uint64_t{3} << shift)) | (static_cast<uint64_t>(answer) << shift);
    word.store((static_cast<uint64_t>(tag) << 32) | answers, std::memory_order_release);
}

}  // namespace korvanel_python::class_answers
