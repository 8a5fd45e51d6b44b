// Times parse on printed expressions and on small texts; prints one table row
// per case: text size, repetitions, milliseconds per parse, throughput, the
// heap bytes per text byte that a parse needs beyond the expression it
// returns (its peak minus what the result holds), and a checksum of the
// printed results. A last row hashes the results and messages of a corpus of
// random texts, most of them damaged, so that two builds can be compared.
#include <malloc.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <random>
#include <stdexcept>
#include <string>

#include "expressions/nodes.hpp"
#include "expressions/printing.hpp"
#include "parser/parse.hpp"
#include "usage.hpp"

// Heap use of the process, counted by the global allocation functions.
namespace {
std::atomic<std::size_t> g_heap_now{0};
std::atomic<std::size_t> g_heap_peak{0};

void* counted(std::size_t size) {
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr) throw std::bad_alloc();
    std::size_t const now = g_heap_now += malloc_usable_size(p);
    std::size_t peak = g_heap_peak.load();
    while (now > peak && !g_heap_peak.compare_exchange_weak(peak, now)) {
    }
    return p;
}

void released(void* p) {
    if (p == nullptr) return;
    g_heap_now -= malloc_usable_size(p);
    std::free(p);
}
}  // namespace

void* operator new(std::size_t size) { return counted(size); }
void* operator new[](std::size_t size) { return counted(size); }
void operator delete(void* p) noexcept { released(p); }
void operator delete[](void* p) noexcept { released(p); }
void operator delete(void* p, std::size_t) noexcept { released(p); }
void operator delete[](void* p, std::size_t) noexcept { released(p); }

namespace {

using Clock = std::chrono::steady_clock;

// A random expression of `nodes` operation nodes over 50 variables, with
// comparisons whose integer terms start with a literal so that their printed
// form stays readable.
class RandomExpression {
public:
    explicit RandomExpression(unsigned seed) : random_(seed) {}

    BooleanExpression boolean(int nodes) {
        if (nodes == 0) return Bool::create("x" + std::to_string(pick(50)));
        int const kind = pick(8);
        if (kind == 0) return Not(boolean(nodes - 1));
        if (kind == 1) return LessOrEqual(integer(nodes - 1), static_cast<int>(pick(10)));
        int const left = pick(nodes);
        BooleanExpression lhs = boolean(left);
        BooleanExpression rhs = boolean(nodes - 1 - left);
        switch (kind) {
            case 2: return Or(lhs, rhs);
            case 3: return Xor(lhs, rhs);
            case 4: return If(lhs, rhs);
            case 5: return Iff(lhs, rhs);
            default: return And(lhs, rhs);
        }
    }

    int pick(int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(random_); }

private:
    IntegerExpression integer(int nodes) {
        if (nodes == 0) return static_cast<int>(pick(10));
        int const left = pick(nodes);
        IntegerExpression lhs = integer(left);
        IntegerExpression rhs = nodes - 1 - left == 0 ? IntegerExpression(boolean(0)) : integer(nodes - 1 - left);
        return pick(2) == 0 ? Add(lhs, rhs) : Multiply(lhs, rhs);
    }

    std::mt19937 random_;
};

// FNV-1a, continued from `hash`.
std::uint64_t fnv1a(const std::string& bytes, std::uint64_t hash = 14695981039346656037ull) {
    for (unsigned char const c : bytes) hash = (hash ^ c) * 1099511628211ull;
    return hash;
}

void header() {
    std::printf("| %-36s | %9s | %5s | %10s | %7s | %11s | %16s |\n", "text", "bytes", "runs", "ms/parse", "MB/s",
                "heap B/byte", "checksum");
    std::printf("|%s|%s|%s|%s|%s|%s|%s|\n", std::string(38, '-').c_str(), std::string(11, '-').c_str(),
                std::string(7, '-').c_str(), std::string(12, '-').c_str(), std::string(9, '-').c_str(),
                std::string(13, '-').c_str(), std::string(18, '-').c_str());
}

void row(const char* name, const std::string& text, int repetitions) {
    // one parse alone for the heap figure and the checksum
    std::size_t const before = g_heap_now;
    g_heap_peak = before;
    std::uint64_t checksum = 0;
    double extra = 0;
    {
        BooleanExpression const result = parse(text);
        extra = static_cast<double>(g_heap_peak - g_heap_now) / static_cast<double>(text.size());
        checksum = fnv1a(toString(result));
    }
    auto const start = Clock::now();
    for (int i = 0; i < repetitions; ++i) parse(text);
    double const ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count() / repetitions;
    double const mb_per_s = static_cast<double>(text.size()) / 1e6 / (ms / 1e3);
    std::printf("| %-36s | %9zu | %5d | %10.4f | %7.2f | %11.1f | %016llx |\n", name, text.size(), repetitions, ms,
                mb_per_s, extra, static_cast<unsigned long long>(checksum));
    std::fflush(stdout);
}

// A printed random expression, damaged at up to three places (a byte deleted,
// doubled or replaced by another token), so that many texts are refused.
std::string damagedText(RandomExpression& random) {
    std::string text = toString(random.boolean(random.pick(12)));
    static const char* const tokens[] = {"(", ")", "~", "-", "&", "|", "^", "->", "<->", "<", "<=", "==",
                                         ">=", ">", "+", "*", " ", "7", "a", "4294967296", "2147483648"};
    int const damages = random.pick(4);
    for (int d = 0; d < damages && !text.empty(); ++d) {
        std::size_t const at = static_cast<std::size_t>(random.pick(static_cast<int>(text.size())));
        switch (random.pick(3)) {
            case 0: text.erase(at, 1); break;
            case 1: text.insert(at, 1, text[at]); break;
            default: text.replace(at, 1, tokens[random.pick(sizeof tokens / sizeof *tokens)]); break;
        }
    }
    return text;
}

// What parse makes of a text: the printed result or the message.
template <typename Parse>
std::string outcome(Parse parse_text, const std::string& text) {
    try {
        return "= " + toString(parse_text(text));
    } catch (const std::runtime_error& error) {
        return "! " + std::string(error.what());
    }
}

void corpusRow(int texts) {
    RandomExpression random(99);
    std::uint64_t checksum = 14695981039346656037ull;
    int read = 0;
    std::size_t bytes = 0;
    auto const start = Clock::now();
    for (int i = 0; i < texts; ++i) {
        std::string const text = damagedText(random);
        bytes += text.size();
        std::string const as_boolean = outcome([](const std::string& t) { return parse(t); }, text);
        std::string const as_integer =
            outcome([](const std::string& t) { return parse_int_expression(t); }, text);
        read += as_boolean[0] == '=';
        checksum = fnv1a(as_integer, fnv1a(as_boolean, fnv1a(text, checksum)));
    }
    double const ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    std::string const name = "corpus: " + std::to_string(texts) + " texts, " + std::to_string(read) + " read";
    std::printf("| %-36s | %9zu | %5d | %10.4f | %7s | %11s | %016llx |\n", name.c_str(), bytes, 1, ms, "", "",
                static_cast<unsigned long long>(checksum));
}

constexpr const char* kUsage =
    "usage: bench_parse_printed\n"
    "\n"
    "Times parse on printed expressions and on small texts: a row per case with\n"
    "the text size, milliseconds per parse, MB/s, heap bytes per text byte and a\n"
    "checksum; a last row hashes the results for a corpus of random texts.\n";

}  // namespace

int main(int argc, char** argv) {
    if (const auto status = korvanel_bench::stopForArguments(argc, argv, 0, kUsage)) return *status;
    header();
    row("a & b", "a & b", 100000);
    row("((((a & b))))", "((((a & b))))", 100000);
    row("(((((a)) & (b)) & (c)) & (d)) & (e)", "(((((a)) & (b)) & (c)) & (d)) & (e)", 100000);
    RandomExpression random(1);
    for (int nodes : {1000, 10000, 100000, 1000000}) {
        std::string const text = toString(random.boolean(nodes));
        std::string const name = "printed random, " + std::to_string(nodes) + " nodes";
        row(name.c_str(), text, nodes <= 1000 ? 100 : nodes <= 100000 ? 10 : 2);
    }
    std::string chain = "v0";
    for (int i = 1; i < 100000; ++i) chain += " & v" + std::to_string(i);
    row("flat chain of 100000 operands", chain, 3);
    std::string tight = "v0";
    for (int i = 1; i < 100000; ++i) tight += "|v" + std::to_string(i);
    row("or-chain of 100000, no spaces", tight, 3);
    std::string negations = std::string(999, '~') + "a";
    for (int i = 1; i < 1000; ++i) negations += " & " + std::string(999, '~') + "a";
    row("1000 negations 999 deep", negations, 3);
    std::string minuses = std::string(999, '-') + "a";
    for (int i = 1; i < 1000; ++i) minuses += " + " + std::string(999, '-') + "a";
    row("1000 minuses 999 deep, compared", minuses + " >= 1", 3);
    corpusRow(20000);
    return 0;
}
