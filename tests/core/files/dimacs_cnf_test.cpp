/*
 * Tests the DIMACS CNF reader and writer on regular files, FIFOs and compressed formats. A table
 * of inputs drives a parameterized test that reads each input from two sources, in strict and
 * lenient modes. Each read is compared as a rendering of the clauses kept plus any error text.
 * Further tests write formulas from a seeded generator and read them back, cut compressed files
 * short, interrupt loads and writes blocked on a FIFO, throw from the receiving container, and
 * refuse the literal 0. Thread counts taken before and after check what a failed load leaves
 * behind.
 */
#include "core/files/dimacs_cnf.hpp"
#include "file_test_support.hpp"
#include "korvanel/cnf_formula.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

using namespace korvanel_test;
using Korvanel::Clause;
using Korvanel::CnfFormula;
using Korvanel::dimacs::loadCnf;
using Korvanel::dimacs::writeCnf;

// The clauses, as "1 -2 0; 2 0;", then " ! <error>" when the read failed.
std::string render(const CnfFormula& formula, const std::string& error) {
    std::string text;
    for (const Clause& clause : formula.clauses()) {
        for (const auto literal : clause) text += std::to_string(literal) + " ";
        text += "0;";
    }
    // Clauses read before a failure are still rendered, so each expectation states both what was
    // kept and the error.
    return error.empty() ? text : text + " ! " + error;
}

// formula is captured by reference, so clauses added before a throw stay in it. The error text
// comes from readFrom, and render treats it as empty on success.
std::string readText(const std::string& content, bool strict, Source source = Source::File) {
    CnfFormula formula;
    const std::string error =
        readFrom(source, content, [&](const fs::path& path) { loadCnf(path, formula, strict); });
    return render(formula, error);
}

// Strict mode reports this for every input without a header it accepts: empty text, comments only,
// two blanks after p, clauses before the header, or a count over 4096 digits.
const std::string kMissingHeader = "runtime_error: Missing header";

// Each row gives the name, the content, the strict rendering and the lenient rendering. Lenient
// reads skip the header and duplicate checks; variables_mismatch, for example, keeps 1 2 0 with no
// error. They still fail on text that is not a number and on a last clause without its 0. In
// cr_between_clauses, the CR ends the line, so 2 0 is a second clause against a header of 1.
const ReadCase kReadCases[] = {
    {"basic", "p cnf 2 2\n1 -2 0\n2 0\n", "1 -2 0;2 0;", "1 -2 0;2 0;"},
    // A carriage return ends a line as a line feed does; CR LF is one line end.
    {"crlf", "c x\r\np cnf 2 2\r\n1 -2 0\r\n2 0\r\n", "1 -2 0;2 0;", "1 -2 0;2 0;"},
    {"cr_only", "c old tool\rp cnf 3 2\r1 -2 0\r2 3 0\r", "1 -2 0;2 3 0;", "1 -2 0;2 3 0;"},
    {"cr_inside_a_clause", "p cnf 2 1\n1\r2 0\n", "1 2 0;", "1 2 0;"},
    {"cr_between_clauses", "p cnf 2 1\n1 0\r2 0\n",
     "1 0;2 0; ! runtime_error: Mismatch between the clauses in the header and the ones read (1 vs 2)",
     "1 0;2 0;"},
    {"cr_between_empty_clauses", "p cnf 0 2\n0\r0\n", "0;0;", "0;0;"},
    {"comment_ended_by_cr", "p cnf 1 1\nc x\r1 0\n", "1 0;", "1 0;"},
    {"header_ended_by_cr", "p cnf 1 1\r1 0\n", "1 0;", "1 0;"},
    {"cr_before_comment", "p cnf 1 1\n\rc x\n1 0\n", "1 0;", "1 0;"},
    {"blank_line_before_header", " \t\r\np cnf 1 1\n1 0\n", "1 0;", "1 0;"},
    {"no_final_newline", "p cnf 2 1\n1 2 0", "1 2 0;", "1 2 0;"},
    {"empty", "", " ! " + kMissingHeader, ""},
    {"comments_only", "c a\nc b\n\n", " ! " + kMissingHeader, ""},
    {"variables_mismatch", "p cnf 5 1\n1 2 0\n",
     "1 2 0; ! runtime_error: Mismatch between the variables in the header and the ones read (5 vs 2)",
     "1 2 0;"},
    {"clauses_mismatch", "p cnf 2 3\n1 2 0\n",
     "1 2 0; ! runtime_error: Mismatch between the clauses in the header and the ones read (3 vs 1)",
     "1 2 0;"},
    {"repeated", "p cnf 2 2\n2 0\n1 1 2 0\n", "2 0; ! runtime_error: Repeated literal found",
     "2 0;1 1 2 0;"},
    {"opposite", "p cnf 2 1\n1 -1 0\n", " ! runtime_error: Opposite lits found", "1 -1 0;"},
    {"same_literal_in_two_clauses", "p cnf 1 2\n1 0\n1 0\n", "1 0;1 0;", "1 0;1 0;"},
    {"clause_over_lines", "p cnf 3 1\n1 2\n3 0\n", "1 2 3 0;", "1 2 3 0;"},
    {"clauses_on_one_line", "p cnf 2 2\n1 0 2 0\n", "1 0;2 0;", "1 0;2 0;"},
    {"empty_clause", "p cnf 0 1\n0\n", "0;", "0;"},
    {"empty_clause_mismatch", "p cnf 1 1\n0\n",
     "0; ! runtime_error: Mismatch between the variables in the header and the ones read (1 vs 0)", "0;"},
    {"header_two_blanks", "p  cnf 1 1\n1 0\n", " ! " + kMissingHeader, "1 0;"},
    {"header_trailing_blank_after_header", "p cnf 1 1\np cnf 1 1 \n1 0\n", " ! " + kInvalid, "1 0;"},
    {"later_header_replaces_counts", "p cnf 9 9\n1 0\np cnf 1 1\n", "1 0;", "1 0;"},
    {"percent_line", "p cnf 1 1\n1 0\n%\n0\n", "1 0; ! " + kInvalid, "1 0; ! " + kInvalid},
    {"comment_after_blank", "p cnf 1 1\n c x\n1 0\n", " ! " + kInvalid, " ! " + kInvalid},
    // Leniently too: nothing the file holds is dropped without a word.
    {"missing_final_zero", "p cnf 3 1\n1 2 0\n3\n", "1 2 0; ! " + kNoFinalZero, "1 2 0; ! " + kNoFinalZero},
    {"missing_final_zero_no_newline", "p cnf 3 1\n1 2 0\n3", "1 2 0; ! " + kNoFinalZero,
     "1 2 0; ! " + kNoFinalZero},
    {"missing_final_zero_of_two_literals", "p cnf 3 2\n1 -2 0\n2 3", "1 -2 0; ! " + kNoFinalZero,
     "1 -2 0; ! " + kNoFinalZero},
    {"missing_final_zero_no_header", "1 -2 0\n2 3\n", " ! " + kMissingHeader, "1 -2 0; ! " + kNoFinalZero},
    {"wide_literal", "p cnf 4294967296 1\n4294967296 0\n", "4294967296 0;", "4294967296 0;"},
    {"wide_literal_ends_line", "p cnf 4294967296 1\n1 4294967296\n0\n", "1 4294967296 0;",
     "1 4294967296 0;"},
    {"literal_2_31", "p cnf 2147483648 1\n2147483648 -1 0\n", "2147483648 -1 0;", "2147483648 -1 0;"},
    {"literal_2_31_ends_line", "p cnf 2147483648 1\n1 2147483648\n0\n", "1 2147483648 0;",
     "1 2147483648 0;"},
    {"literal_2_63_minus_1", "p cnf 9223372036854775807 1\n9223372036854775807 1 0\n",
     "9223372036854775807 1 0;", "9223372036854775807 1 0;"},
    {"literal_minus_2_63_plus_1_ends_line", "p cnf 9223372036854775807 1\n1 -9223372036854775807\n0\n",
     "1 -9223372036854775807 0;", "1 -9223372036854775807 0;"},
    {"negative_literal_beyond_64_bits", "p cnf 1 1\n-9223372036854775809 1 0\n", " ! " + kInvalid,
     " ! " + kInvalid},
    {"int32_bounds", "p cnf 2147483648 1\n-2147483648 2147483647 0\n", "-2147483648 2147483647 0;",
     "-2147483648 2147483647 0;"},
    {"int64_bounds", "p cnf 9223372036854775808 1\n-9223372036854775808 9223372036854775807 0\n",
     "-9223372036854775808 9223372036854775807 0;", "-9223372036854775808 9223372036854775807 0;"},
    {"int64_overflow_ends_line", "p cnf 1 1\n1 9223372036854775808\n", " ! " + kInvalid, " ! " + kInvalid},
    {"twenty_digits", "p cnf 5 1\n00000000000000000005 0\n", "5 0;", "5 0;"},
    {"header_beyond_64_bits", "p cnf 18446744073709551616 1\n1 0\n", " ! out_of_range: stoull", "1 0;"},
    {"header_leading_zeros", "p cnf " + std::string(4095, '0') + "1 1\n1 0\n", "1 0;", "1 0;"},
    // A header number is kept whole only up to 4096 digits.
    {"header_number_beyond_4096_digits", "p cnf " + std::string(4096, '0') + "1 1\n1 0\n", " ! " + kMissingHeader,
     "1 0;"},
    {"signs_and_separators", "p cnf 3 2\n+1\t-2\v3 0\f-1-2+3 0\n", "1 -2 3 0;-1 -2 3 0;",
     "1 -2 3 0;-1 -2 3 0;"},
    {"lone_sign", "p cnf 1 1\n1 -\n0\n", " ! " + kInvalid, " ! " + kInvalid},
    {"letter_after_digits", "p cnf 1 1\n1a 0\n", " ! " + kInvalid, " ! " + kInvalid},
    {"content_before_header", "1 0\np cnf 1 1\n", " ! " + kMissingHeader, "1 0;"},
    {"far_variables_repeated", "p cnf 1099511627776 1\n1099511627776 5 1099511627776 0\n",
     " ! runtime_error: Repeated literal found", "1099511627776 5 1099511627776 0;"},
    {"far_variables_opposite", "p cnf 1099511627776 1\n-1099511627776 1099511627776 0\n",
     " ! runtime_error: Opposite lits found", "-1099511627776 1099511627776 0;"},
    // Clauses longer than eight literals are checked through per-variable marks.
    {"long_clause_repeated", "p cnf 9 1\n1 2 3 4 5 6 7 8 9 2 0\n", " ! runtime_error: Repeated literal found",
     "1 2 3 4 5 6 7 8 9 2 0;"},
    {"long_clause_opposite_of_first", "p cnf 8 1\n1 2 3 4 5 6 7 8 -1 0\n",
     " ! runtime_error: Opposite lits found", "1 2 3 4 5 6 7 8 -1 0;"},
    {"long_clauses_reuse_variables", "p cnf 9 2\n1 2 3 4 5 6 7 8 9 0\n-9 -8 -7 -6 -5 -4 -3 -2 -1 0\n",
     "1 2 3 4 5 6 7 8 9 0;-9 -8 -7 -6 -5 -4 -3 -2 -1 0;", "1 2 3 4 5 6 7 8 9 0;-9 -8 -7 -6 -5 -4 -3 -2 -1 0;"},
    {"long_clause_far_repeated", "p cnf 1099511627776 1\n1 2 3 4 5 6 7 8 1099511627776 9 1099511627776 0\n",
     " ! runtime_error: Repeated literal found", "1 2 3 4 5 6 7 8 1099511627776 9 1099511627776 0;"},
    {"long_clause_far_opposite", "p cnf 1099511627776 1\n1 2 3 4 5 6 7 -1099511627776 8 1099511627776 0\n",
     " ! runtime_error: Opposite lits found", "1 2 3 4 5 6 7 -1099511627776 8 1099511627776 0;"},
    {"long_clauses_far_across_clauses",
     "p cnf 1099511627776 2\n1 2 3 4 5 6 7 8 1099511627776 0\n1 2 3 4 5 6 7 8 -1099511627776 0\n",
     "1 2 3 4 5 6 7 8 1099511627776 0;1 2 3 4 5 6 7 8 -1099511627776 0;",
     "1 2 3 4 5 6 7 8 1099511627776 0;1 2 3 4 5 6 7 8 -1099511627776 0;"},
};

// Parameterized over kReadCases; caseName names each instance.
class CnfReading : public testing::TestWithParam<ReadCase> {};

// Also split at every byte: tokens and lines run across the reader's blocks.
TEST_P(CnfReading, StrictAndLenient) {
    const ReadCase& c = GetParam();
    // What the strict read takes, the lenient read takes identically.
    if (c.strict.find(" ! ") == std::string::npos) EXPECT_EQ(c.lenient, c.strict);
    // Every case is read from a regular file and from a FIFO fed one byte at a time, in both
    // modes. sourceName tags any failure with its source.
    for (const Source source : {Source::File, Source::ByteByByteFifo}) {
        EXPECT_EQ(readText(c.content, true, source), c.strict) << sourceName(source);
        EXPECT_EQ(readText(c.content, false, source), c.lenient) << sourceName(source);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CnfReading, testing::ValuesIn(kReadCases), caseName);

// Builds clauses of one to five literals: the inner loop runs pick % 5 + 1 times, and the first
// literal always enters. A variable already in the clause is skipped, so no clause holds the
// repeated or opposite literals a strict read rejects. The fixed seed gives the same formula on
// every run.
CnfFormula randomFormula(std::size_t clauses, std::int64_t variables, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<std::int64_t> pick(1, variables);
    CnfFormula formula;
    for (std::size_t i = 0; i < clauses; ++i) {
        Clause clause;
        for (std::int64_t v = pick(rng) % 5; v >= 0; --v) {
            // 997 is prime and divides none of the counts used here (5000, 3000, 10), so this maps
            // 1..variables onto all of 1..variables. With 5000, pick 1 gives 998 and pick 5000
            // gives 1.
            const std::int64_t variable = pick(rng) * 997 % variables + 1;
            bool seen = false;
            for (const auto literal : clause) seen = seen || literal == variable || literal == -variable;
            if (!seen) clause.push_back(rng() % 2 ? variable : -variable);
        }
        formula.add_clause(clause);
    }
    // The written header then carries variables as its count. A strict read accepts that only when
    // it equals the largest variable read; wide_literal shows it is the largest variable, not the
    // number of distinct ones.
    formula.set_minimum_var(static_cast<std::uint64_t>(variables));
    return formula;
}

// The first clause holds 300000 literals on one line, odd variables positive and even negative, so
// it ends with -300000. The second clause, 5 0, has no final newline.
TEST(CnfLongLines, LinesLongerThanAReadBlock) {
    std::string content = "p cnf 300000 2\n";
    for (int v = 1; v <= 300000; ++v) content += std::to_string(v % 2 ? v : -v) + " ";
    content += "0\n5 0";
    TempDir dir;
    writeBytes(dir / "long.cnf", content);
    for (const bool strict : {true, false}) {
        CnfFormula formula;
        loadCnf(dir / "long.cnf", formula, strict);
        ASSERT_EQ(formula.clauses().size(), 2u);
        EXPECT_EQ(formula.clauses()[0].size(), 300000u);
        EXPECT_EQ(formula.clauses()[0].back(), -300000);
        EXPECT_EQ(formula.clauses()[1], Clause{5});
    }
}

// A CR LF pair is one line end wherever the reader's blocks split the text.
TEST(CnfLineEnds, CrLfAroundTheEndOfAReadBlock) {
    // Each offset in kOffsetsAroundFirstBlockEnd gives one file. The clause 1 -2 runs over a CR LF
    // into 3 0, so the expected first clause is {1, -2, 3}.
    TempDir dir;
    for (const std::size_t at : kOffsetsAroundFirstBlockEnd) {
        writeBytes(dir / "crlf.cnf", withCommentEndingAt(at, "p cnf 3 2\r\n1 -2\r\n", "3 0\r\n2 0\r\n"));
        for (const bool strict : {true, false}) {
            CnfFormula formula;
            loadCnf(dir / "crlf.cnf", formula, strict);
            EXPECT_EQ(formula.clauses(), (std::vector<Clause>{{1, -2, 3}, {2}})) << at << " " << strict;
        }
    }
}

// An empty clause is written as a lone 0, and the header's count is max_var, 2 here. After
// set_minimum_var(7) the header says 7 while the largest literal is 2, so a strict read of the
// same file throws.
TEST(CnfWriting, ExactText) {
    CnfFormula formula;
    formula.add_clause({1, -2});
    formula.add_clause({});
    TempDir dir;
    writeCnf(formula, dir / "out.cnf", CompressionFormat::NONE);
    EXPECT_EQ(readBytes(dir / "out.cnf"), "p cnf 2 2\n1 -2 0\n0\n");

    formula.set_minimum_var(7);
    writeCnf(formula, dir / "out.cnf", CompressionFormat::NONE);
    EXPECT_EQ(readBytes(dir / "out.cnf"), "p cnf 7 2\n1 -2 0\n0\n");
    CnfFormula back;
    EXPECT_THROW(loadCnf(dir / "out.cnf", back, true), std::runtime_error);
}

// Parameterized over kWritableFormats; formatName names each instance.
class CnfFiles : public testing::TestWithParam<CompressionFormat> {};

// The path has no extension, so reading it back cannot take the format from the name.
TEST_P(CnfFiles, WrittenFormulaReadsBackUnchanged) {
    const CnfFormula formula = randomFormula(60000, 5000, 7);
    TempDir dir;
    writeCnf(formula, dir / "out", GetParam());
    for (const bool strict : {true, false}) {
        CnfFormula back;
        loadCnf(dir / "out", back, strict);
        EXPECT_EQ(back.clauses(), formula.clauses());
        // max_var is compared as well as the clauses.
        EXPECT_EQ(back.max_var(), formula.max_var());
    }
}

// On Linux every write to /dev/full fails for lack of space. The error must be a runtime_error
// whose text names that path.
TEST_P(CnfFiles, WriteErrorsAreReported) {
    CnfFormula formula = randomFormula(10, 10, 1);
    try {
        writeCnf(formula, "/dev/full", GetParam());
        FAIL() << "writing to /dev/full succeeded";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("/dev/full"), std::string::npos) << error.what();
    }
}

// The bytes reach loadCnf through a named pipe, which cannot be sought, so each format must be
// read in one forward pass.
TEST_P(CnfFiles, ReadsFromAFifo) {
    const CnfFormula formula = randomFormula(20000, 3000, 3);
    TempDir dir;
    writeCnf(formula, dir / "data", GetParam());
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    PipeFeeder feeder(dir / "fifo", readBytes(dir / "data"));
    CnfFormula back;
    loadCnf(dir / "fifo", back, true);
    EXPECT_EQ(back.clauses(), formula.clauses());
}

INSTANTIATE_TEST_SUITE_P(Formats, CnfFiles, testing::ValuesIn(kWritableFormats), formatName);

// Each compressed file is cut to three quarters of its bytes, 800000 to 600000 for example. Both
// modes must throw a runtime_error that names the cut file. back must keep the clauses decoded
// before the damage: more than 1000, but fewer than all 200000.
TEST(CnfDamagedFiles, ErrorNamesTheFileAndKeepsTheClausesRead) {
    const CnfFormula formula = randomFormula(200000, 5000, 5);
    TempDir dir;
    for (const CompressionFormat format : {CompressionFormat::GZIP, CompressionFormat::ZSTD}) {
        writeCnf(formula, dir / "full", format);
        const std::string bytes = readBytes(dir / "full");
        writeBytes(dir / "cut", bytes.substr(0, bytes.size() * 3 / 4));
        for (const bool strict : {true, false}) {
            CnfFormula back;
            try {
                loadCnf(dir / "cut", back, strict);
                FAIL() << "a truncated file read without an error";
            } catch (const std::runtime_error& error) {
                EXPECT_NE(std::string(error.what()).find((dir / "cut").string()), std::string::npos)
                    << error.what();
            }
            EXPECT_GT(back.clauses().size(), 1000u);
            EXPECT_LT(back.clauses().size(), formula.clauses().size());
        }
    }
}

// Writes `head` into the FIFO once it is opened for reading, then keeps it
// open without writing more until destroyed.
class StalledWriter {
public:
    // Opening a FIFO for writing blocks until a reader opens it, so the thread waits for the load
    // to open the other end. fd_ is declared before thread_, so it already holds -1 before the
    // thread can set it.
    StalledWriter(const fs::path& fifo, std::string head)
        : thread_([this, fifo, head = std::move(head)] {
              fd_ = ::open(fifo.c_str(), O_WRONLY);
              if (fd_ >= 0 && !head.empty() && ::write(fd_, head.data(), head.size()) < 0) return;
          }) {}
    // Joining first waits for the thread's open and write and makes its store to fd_ visible. Only
    // the close then gives the reader end of file.
    ~StalledWriter() {
        thread_.join();
        if (fd_ >= 0) ::close(fd_);
    }
    StalledWriter(const StalledWriter&) = delete;
    StalledWriter& operator=(const StalledWriter&) = delete;

private:
    int fd_ = -1;
    std::thread thread_;
};

// Parameterized over NONE and GZIP only.
class CnfInterruptions : public testing::TestWithParam<CompressionFormat> {};

// A load that waits on a FIFO ends at the caller's interruption; the clauses
// read before it are delivered and no thread of the load is left.
TEST_P(CnfInterruptions, AnInterruptionEndsALoadWaitingForInput) {
    TempDir dir;
    const CnfFormula formula = randomFormula(100000, 3000, 9);
    writeCnf(formula, dir / "whole", GetParam());
    const std::string bytes = readBytes(dir / "whole");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    // The count is taken before the load, so threadCountAfterJoins can compare against it
    // afterwards.
    const std::size_t threads = threadCount();
    CnfFormula back;
    const InterruptingHooks hooks(4);
    const auto start = std::chrono::steady_clock::now();
    {
        // The writer's scope closes after the load, so its destructor joins and closes before the
        // timing check, and the one-second limit covers both.
        StalledWriter writer(dir / "fifo", bytes.substr(0, bytes.size() / 2));
        EXPECT_THROW(loadCnf(dir / "fifo", back, false, hooks), Interrupted);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_EQ(threadCountAfterJoins(threads), threads);
    // std::equal walks formula.clauses() over back's length, so this ASSERT must stop the test
    // first if back were not shorter. Passing equality shows back is a prefix of the written
    // clauses.
    ASSERT_LT(back.clauses().size(), formula.clauses().size());
    if (GetParam() == CompressionFormat::NONE) EXPECT_GT(back.clauses().size(), 1000u);
    EXPECT_TRUE(std::equal(back.clauses().begin(), back.clauses().end(), formula.clauses().begin()));
}

// The same for a write that waits for a reader, or for room in a full pipe.
TEST_P(CnfInterruptions, AnInterruptionEndsAWriteWaitingForItsReader) {
    // With reader false, nobody opens the FIFO, so the write waits to open it. With reader true, a
    // non-blocking open gives a reader end that is never read, so the write waits once the pipe
    // buffer is full. Each wait must end in Interrupted within a second.
    TempDir dir;
    const CnfFormula formula = randomFormula(100000, 3000, 9);
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    for (const bool reader : {false, true}) {
        const int readEnd = reader ? ::open((dir / "fifo").c_str(), O_RDONLY | O_NONBLOCK) : -1;
        const InterruptingHooks hooks(3);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_THROW(writeCnf(formula, dir / "fifo", GetParam(), hooks), Interrupted) << reader;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << reader;
        if (readEnd >= 0) ::close(readEnd);
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, CnfInterruptions,
                         testing::Values(CompressionFormat::NONE, CompressionFormat::GZIP), formatName);

// An exception of the container ends the load: nothing after it is passed,
// and the load's threads are gone.
TEST(CnfContainerErrors, AnExceptionOfTheContainerStopsTheLoad) {
    // Takes 29999 clauses and throws domain_error on the 30000th. received counts every call, so
    // any call after the throw would show.
    struct Refusing : Korvanel::ClauseContainer {
        std::size_t received = 0;
        std::uint64_t max_var() const override { return 0; }
        void set_minimum_var(std::uint64_t) override {}
        void add_clause(const Clause&) override {
            if (++received == 30000) throw std::domain_error("full");
        }
    };
    TempDir dir;
    writeCnf(randomFormula(200000, 3000, 4), dir / "f.zst", CompressionFormat::ZSTD);
    const std::size_t threads = threadCount();
    Refusing container;
    // The container's own exception type must come through, since domain_error is not a
    // runtime_error, and exactly 30000 calls must have been made.
    EXPECT_THROW(loadCnf(dir / "f.zst", container, true), std::domain_error);
    EXPECT_EQ(container.received, 30000u);
    EXPECT_EQ(threadCountAfterJoins(threads), threads);
}

// The clause {3, 0, -4} sits at index 1, as the message states. writeCnf must throw before
// touching any file: an existing file keeps its old bytes, and a new path is never created, even
// uncompressed.
TEST(CnfWriting, TheLiteralZeroIsRefusedBeforeTheFileIsTouched) {
    CnfFormula formula;
    formula.add_clause({1, 2});
    formula.add_clause({3, 0, -4});
    TempDir dir;
    writeBytes(dir / "kept.cnf", "old\n");
    try {
        writeCnf(formula, dir / "kept.cnf", CompressionFormat::GZIP);
        FAIL() << "a clause holding 0 was written";
    } catch (const std::invalid_argument& error) {
        EXPECT_EQ(std::string(error.what()),
                  "The clause at index 1 holds the literal 0, which cannot be written: DIMACS reads 0 as the "
                  "end of a clause");
    }
    EXPECT_EQ(readBytes(dir / "kept.cnf"), "old\n");
    EXPECT_THROW(writeCnf(formula, dir / "new.cnf", CompressionFormat::NONE), std::invalid_argument);
    EXPECT_FALSE(fs::exists(dir / "new.cnf"));
}

}  // namespace
