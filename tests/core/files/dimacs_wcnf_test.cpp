/*
 * Checks the WCNF loader and both writers against exact texts. Reading cases go through a Recorder
 * that turns each add_clause call into text. Every case is read in strict and lenient mode, from a
 * whole file and byte by byte, and the result is compared with the expected strict and lenient
 * outcomes. Writing tests check the exact bytes of the header form and the "h" form, top weights
 * that would overflow, and clauses holding the literal 0. Random formulas are round-tripped
 * through every writable compression format.
 */
#include "core/files/dimacs_wcnf.hpp"
#include "file_test_support.hpp"
#include "korvanel/wcnf_formula.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <random>

namespace {

using namespace korvanel_test;
using Korvanel::Clause;
using Korvanel::SPECIAL_WEIGHTS;
using Korvanel::Weight;
using Korvanel::WcnfFormula;
using Korvanel::dimacs::loadWcnf;
using Korvanel::dimacs::writeOriginalWcnf;
using Korvanel::dimacs::writeRevisedWcnf;

// Records every add_clause call in order, as "top:1 2;" or "3:-1;".
class Recorder : public Korvanel::WClauseContainer {
public:
    // Only the calls are recorded, so max_var always reports 0 and set_minimum_var does nothing.
    std::uint64_t max_var() const override { return 0; }
    void set_minimum_var(std::uint64_t) override {}
    void add_clause(const Clause& clause, Weight weight) override {
        // A hard weight prints as "top" and a soft one as its number. For example, the hard clause
        // {1, 2} gives "top:1 2;" and the soft clause {-2} with weight 1 gives "1:-2;".
        calls += Korvanel::is_hard(weight) ? std::string("top") : std::to_string(std::get<0>(weight));
        calls += ":";
        // Literals are joined by single spaces, so an empty clause of weight 3 records "3:;".
        for (std::size_t i = 0; i < clause.size(); ++i) calls += (i ? " " : "") + std::to_string(clause[i]);
        calls += ";";
    }
    std::string calls;
};

// The text readFrom returns counts as the error, and empty text means the load succeeded. On
// failure the clauses recorded before it are kept and " ! " plus the error is appended, as in
// "top:1; ! invalid_argument: Invalid weight -1".
std::string readText(const std::string& content, bool strict, Source source = Source::File) {
    Recorder recorder;
    const std::string error =
        readFrom(source, content, [&](const fs::path& path) { loadWcnf(path, recorder, strict); });
    return error.empty() ? recorder.calls : recorder.calls + " ! " + error;
}

// This message is expected when a "p" line does not parse as a full header. An example is "p wcnf
// 2 1", which lacks the top weight.
const std::string kBeforeHeader = "runtime_error: content starts before the header";

// Each row holds a name, the input, the strict result and the lenient result. In "header_form" the
// top is 2, so "2 1 2 0" is hard and "1 -2 0" is soft with weight 1. In "top_is_compared_as_text"
// the top is "10", so "010" stays a soft 10 and 12 stays soft although it is larger. For
// "digits_256_then_letter" the 'x' falls inside the first 257 bytes and is rejected. With 257
// digits those bytes hold no fault, so the digits reach stoull and overflow. "variables_mismatch"
// fails only in strict mode, because the header claims 5 variables and only 2 are used.
const ReadCase kReadCases[] = {
    {"header_form", "c x\np wcnf 2 3 2\n2 1 2 0\n2 -1 0\n1 -2 0\n", "top:1 2;top:-1;1:-2;",
     "top:1 2;top:-1;1:-2;"},
    {"revised_form", "h 1 2 0\n\nh -1 0\nc x\n1 -2 0\n", "top:1 2;top:-1;1:-2;", "top:1 2;top:-1;1:-2;"},
    {"top_is_compared_as_text", "p wcnf 2 2 10\n010 1 0\n12 2 0\n", "10:1;12:2;", "10:1;12:2;"},
    {"h_with_a_header", "p wcnf 1 1 10\nh 1 0\n", " ! invalid_argument: Invalid weight h",
     " ! invalid_argument: Invalid weight h"},
    {"second_header", "p wcnf 1 1 2\np wcnf 1 1 2\n", " ! invalid_argument: Invalid weight p",
     " ! invalid_argument: Invalid weight p"},
    {"header_after_clause", "h 1 0\np wcnf 1 1 2\n", "top:1; ! invalid_argument: Invalid weight p",
     "top:1; ! invalid_argument: Invalid weight p"},
    // A weight is plain decimal digits; leniently a leading '+' is taken too.
    // Nothing is cut or wrapped.
    {"weight_conversion", "5x 1 0\n-1 2 0\n+7 3 0\n1e5 4 0\n",
     " ! invalid_argument: Invalid weight 5x", " ! invalid_argument: Invalid weight 5x"},
    {"negative_weight", "h 1 0\n-1 2 0\n", "top:1; ! invalid_argument: Invalid weight -1",
     "top:1; ! invalid_argument: Invalid weight -1"},
    {"negative_weight_with_header", "p wcnf 2 2 9\n9 1 0\n-3 2 0\n", "top:1; ! invalid_argument: Invalid weight -3",
     "top:1; ! invalid_argument: Invalid weight -3"},
    {"negative_weight_revised", "-3 2 0\n", " ! invalid_argument: Invalid weight -3",
     " ! invalid_argument: Invalid weight -3"},
    {"minus_zero_weight", "-0 2 0\n", " ! invalid_argument: Invalid weight -0",
     " ! invalid_argument: Invalid weight -0"},
    {"fraction_weight_with_header", "p wcnf 2 1 9\n2.9 1 0\n", " ! invalid_argument: Invalid weight 2.9",
     " ! invalid_argument: Invalid weight 2.9"},
    {"fraction_weight_revised", "2.9 1 0\n", " ! invalid_argument: Invalid weight 2.9",
     " ! invalid_argument: Invalid weight 2.9"},
    {"exponent_weight_with_header", "p wcnf 2 1 9\n1e3 1 0\n", " ! invalid_argument: Invalid weight 1e3",
     " ! invalid_argument: Invalid weight 1e3"},
    {"weight_with_sign", "+7 3 0\n", " ! invalid_argument: Invalid weight +7", "7:3;"},
    {"weight_with_sign_and_header", "p wcnf 3 1 9\n+5 3 0\n", " ! invalid_argument: Invalid weight +5", "5:3;"},
    {"top_with_sign", "p wcnf 3 1 9\n+9 3 0\n", " ! invalid_argument: Invalid weight +9", "9:3;"},
    {"two_signs", "++5 3 0\n", " ! invalid_argument: Invalid weight ++5", " ! invalid_argument: Invalid weight ++5"},
    {"plus_alone", "+ 3 0\n", " ! invalid_argument: Invalid weight +", " ! invalid_argument: Invalid weight +"},
    {"weight_with_sign_beyond_64_bits", "+18446744073709551616 1 0\n",
     " ! invalid_argument: Invalid weight +18446744073709551616", " ! out_of_range: stoull"},
    {"weight_with_exponent", "1e5 4 0\n", " ! invalid_argument: Invalid weight 1e5",
     " ! invalid_argument: Invalid weight 1e5"},
    {"weight_with_leading_zeros", "0000000000000000000000007 1 0\n", "7:1;", "7:1;"},
    {"weight_with_leading_zeros_and_header", "p wcnf 3 1 9\n007 3 0\n", "7:3;", "7:3;"},
    {"long_weight_with_letter", "18446744073709551616x 1 0\n",
     " ! invalid_argument: Invalid weight 18446744073709551616x",
     " ! invalid_argument: Invalid weight 18446744073709551616x"},
    {"sign_without_digits", "-x 1 0\n", " ! invalid_argument: Invalid weight -x",
     " ! invalid_argument: Invalid weight -x"},
    // A long token is judged by its first 257 bytes once these hold a fault
    // (the message shows 256), so that an endless one is never read to its
    // end; control bytes are shown as \xNN.
    {"long_letters", std::string(300, 'a') + " 1 0\n",
     " ! invalid_argument: Invalid weight " + std::string(256, 'a') + "...",
     " ! invalid_argument: Invalid weight " + std::string(256, 'a') + "..."},
    {"long_digits_then_letter", std::string(300, '1') + "x 1 0\n", " ! out_of_range: stoull",
     " ! out_of_range: stoull"},
    {"digits_257_then_letter", std::string(257, '1') + "x 1 0\n", " ! out_of_range: stoull",
     " ! out_of_range: stoull"},
    {"digits_256_then_letter", std::string(256, '1') + "x 1 0\n",
     " ! invalid_argument: Invalid weight " + std::string(256, '1') + "...",
     " ! invalid_argument: Invalid weight " + std::string(256, '1') + "..."},
    {"nul_weight", std::string("h 1 0\n\0\x01 2 0\n", 13), "top:1; ! invalid_argument: Invalid weight \\x00\\x01",
     "top:1; ! invalid_argument: Invalid weight \\x00\\x01"},
    {"top_beyond_64_bits", "p wcnf 1 2 99999999999999999999999\n99999999999999999999999 1 0\n9999999999999999999999 1 0\n",
     "top:1; ! out_of_range: stoull", "top:1; ! out_of_range: stoull"},
    // A line of blanks is an empty line.
    {"blank_line_at_clause_start", "h 1 0\n   \n", "top:1;", "top:1;"},
    {"blank_line_before_header", " \t\r\np wcnf 1 1 2\n2 1 0\n", "top:1;", "top:1;"},
    // A carriage return ends a line as a line feed does; CR LF is one line end.
    {"crlf_with_blank_line", "p wcnf 2 2 9\r\n9 1 2 0\r\n\r\n3 -1 0\r\n", "top:1 2;3:-1;", "top:1 2;3:-1;"},
    {"cr_only", "c old tool\rp wcnf 2 2 9\r9 1 2 0\r3 -1 0\r", "top:1 2;3:-1;", "top:1 2;3:-1;"},
    {"cr_inside_a_clause", "h 1\r2 0\n", "top:1 2;", "top:1 2;"},
    {"cr_starts_a_clause", "h 1 0\r3 2 0\n", "top:1;3:2;", "top:1;3:2;"},
    {"cr_between_empty_clauses", "5 0\r3 0\n", "5:;3:;", "5:;3:;"},
    {"comment_ended_by_cr", "h 1 0\nc x\r3 2 0\n", "top:1;3:2;", "top:1;3:2;"},
    {"header_ended_by_cr", "p wcnf 2 1 9\r9 1 2 0\n", "top:1 2;", "top:1 2;"},
    {"cr_before_comment", "h 1 0\n\rc x\n", "top:1;", "top:1;"},
    {"weight_beyond_64_bits", "18446744073709551616 1 0\n", " ! out_of_range: stoull",
     " ! out_of_range: stoull"},
    {"largest_weight", "18446744073709551615 1 0\n", "18446744073709551615:1;", "18446744073709551615:1;"},
    {"opposite", "h 1 -1 0\n", " ! runtime_error: Opposite lits found", "top:1 -1;"},
    {"repeated", "h 1 1 0\n", " ! runtime_error: Repeated literal found", "top:1 1;"},
    {"clause_over_lines", "3 1 2\n3 0\n", "3:1 2 3;", "3:1 2 3;"},
    {"weight_alone_on_its_line", "3\n1 0\n", "3:1;", "3:1;"},
    {"clauses_after_a_zero_share_the_weight", "3 1 0 2 0\n", "3:1;3:2;", "3:1;3:2;"},
    {"variables_mismatch", "p wcnf 5 1 9\n9 1 2 0\n",
     "top:1 2; ! runtime_error: Mismatch between the variables in the header and the ones read (5 vs 2)",
     "top:1 2;"},
    {"clauses_mismatch", "p wcnf 2 2 9\n9 1 2 0\n",
     "top:1 2; ! runtime_error: Mismatch between the clauses in the header and the ones read (2 vs 1)",
     "top:1 2;"},
    {"header_with_carriage_return", "p wcnf 2 1 2\r\n2 1 2 0\r\n", "top:1 2;", "top:1 2;"},
    {"header_does_not_parse", "p wcnf 2 1\n2 1 2 0\n", " ! " + kBeforeHeader, " ! " + kBeforeHeader},
    {"header_numbers_beyond_64_bits", "p wcnf 18446744073709551616 0 1\n", " ! out_of_range: stoull", ""},
    {"empty", "", "", ""},
    {"comments_only", "c x\n\nc y\n", "", ""},
    // Leniently too: nothing the file holds is dropped without a word.
    {"missing_final_zero", "h 1 2 0\nh 3\n", "top:1 2; ! " + kNoFinalZero, "top:1 2; ! " + kNoFinalZero},
    {"missing_final_zero_with_header", "p wcnf 3 2 9\n9 1 -2 0\n2 2 3", "top:1 -2; ! " + kNoFinalZero,
     "top:1 -2; ! " + kNoFinalZero},
    {"missing_clause_after_weight", "h 1 0\n5\n", "top:1; ! " + kNoFinalZero, "top:1; ! " + kNoFinalZero},
    {"literals_after_zero_without_zero", "h 1 0 2\n", "top:1; ! " + kNoFinalZero, "top:1; ! " + kNoFinalZero},
    {"literal_beyond_64_bits", "h 1 9223372036854775808\n", " ! " + kInvalid, " ! " + kInvalid},
    {"wide_literals", "h -9223372036854775808 4294967296 0\n", "top:-9223372036854775808 4294967296;",
     "top:-9223372036854775808 4294967296;"},
    {"bad_literal", "h 1 x 0\n", " ! " + kInvalid, " ! " + kInvalid},
    {"empty_clauses", "p wcnf 0 2 5\n5 0\n3 0\n", "top:;3:;", "top:;3:;"},
};

// Runs once per row of kReadCases.
class WcnfReading : public testing::TestWithParam<ReadCase> {};

// Also split at every byte: tokens and lines run across the reader's blocks.
TEST_P(WcnfReading, StrictAndLenient) {
    // A case with no error must expect the same text in both modes.
    const ReadCase& c = GetParam();
    // What the strict read takes, the lenient read takes identically.
    if (c.strict.find(" ! ") == std::string::npos) EXPECT_EQ(c.lenient, c.strict);
    // sourceName in the failure message tells whether the whole-file read or the byte-by-byte read
    // went wrong.
    for (const Source source : {Source::File, Source::ByteByByteFifo}) {
        EXPECT_EQ(readText(c.content, true, source), c.strict) << sourceName(source);
        EXPECT_EQ(readText(c.content, false, source), c.lenient) << sourceName(source);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, WcnfReading, testing::ValuesIn(kReadCases), caseName);

// A CR LF pair is one line end wherever the reader's blocks split the text.
TEST(WcnfLineEnds, CrLfAroundTheEndOfAReadBlock) {
    // The same CR LF text is written with its line ends placed at each offset in
    // kOffsetsAroundFirstBlockEnd. Every placement must give the same two clauses in both modes.
    // The top is 9, so "9 1 -2 0" is hard and "3 3 0" is soft with weight 3.
    TempDir dir;
    for (const std::size_t at : kOffsetsAroundFirstBlockEnd) {
        writeBytes(dir / "crlf.wcnf", withCommentEndingAt(at, "p wcnf 3 2 9\r\n9 1 -2 0\r\n", "3 3 0\r\n"));
        for (const bool strict : {true, false}) {
            Recorder recorder;
            loadWcnf(dir / "crlf.wcnf", recorder, strict);
            EXPECT_EQ(recorder.calls, "top:1 -2;3:3;") << at << " " << strict;
        }
    }
}

// Soft weights live in variant alternative 0, which is also what the Recorder reads with
// std::get<0>. The hard weight is the TOP_WEIGHT alternative.
Weight soft(std::uint64_t weight) { return Weight(std::in_place_index<0>, weight); }
const Weight kHard(SPECIAL_WEIGHTS::TOP_WEIGHT);

// The sample has soft weights 3 and 4, one hard clause, and variables up to 3. The writing tests
// derive their expected header from these numbers.
WcnfFormula sampleFormula() {
    WcnfFormula formula;
    formula.add_clause({-1}, soft(3));
    formula.add_clause({1, 3}, kHard);
    formula.add_clause({2, -3}, soft(4));
    return formula;
}

TEST(WcnfWriting, ExactTextOfBothForms) {
    TempDir dir;
    writeOriginalWcnf(sampleFormula(), dir / "o.wcnf", CompressionFormat::NONE);
    // The header's top is the sum of the soft weights plus one: 3 + 4 + 1 = 8. Soft clauses are
    // written before hard ones, and the hard clause carries the top as its weight.
    EXPECT_EQ(readBytes(dir / "o.wcnf"), "p wcnf 3 3 8\n3 -1 0\n4 2 -3 0\n8 1 3 0\n");
    writeRevisedWcnf(sampleFormula(), dir / "r.wcnf", CompressionFormat::NONE);
    EXPECT_EQ(readBytes(dir / "r.wcnf"), "3 -1 0\n4 2 -3 0\nh 1 3 0\n");
    writeOriginalWcnf(WcnfFormula(), dir / "o.wcnf", CompressionFormat::NONE);
    // An empty formula gives a top of 0 + 1 = 1, while the "h" form writes nothing at all.
    EXPECT_EQ(readBytes(dir / "o.wcnf"), "p wcnf 0 0 1\n");
    writeRevisedWcnf(WcnfFormula(), dir / "r.wcnf", CompressionFormat::NONE);
    EXPECT_EQ(readBytes(dir / "r.wcnf"), "");
}

// The header form needs the sum of the soft weights plus one to fit in 64 bits. With kMax - 2 and
// 1 the top is exactly 2^64 - 1, which is accepted. With kMax - 1 and 1 the sum is already 2^64 -
// 1, so the top would need 2^64. With 2^63 twice the sum wraps to 0.
TEST(WcnfWriting, HeaderFormRefusesATopWeightThatWouldWrap) {
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    struct Case {
        std::uint64_t first, second;
        bool accepted;
    };
    const Case cases[] = {
        {kMax - 2, 1, true},                  // top weight 2^64 - 1
        {kMax - 1, 1, false},                 // sum 2^64 - 1
        {std::uint64_t{1} << 63, std::uint64_t{1} << 63, false},  // sum wraps to 0
    };
    TempDir dir;
    for (const Case& c : cases) {
        WcnfFormula formula;
        formula.add_clause({1}, soft(c.first));
        formula.add_clause({-1}, soft(c.second));
        formula.add_clause({2}, kHard);
        // The earlier content lets a refused write be checked for leaving the file untouched.
        writeBytes(dir / "kept.wcnf", "old\n");
        if (c.accepted) {
            writeOriginalWcnf(formula, dir / "kept.wcnf", CompressionFormat::NONE);
            Recorder back;
            loadWcnf(dir / "kept.wcnf", back, true);
            // After the round trip the soft weights stay below the top, so they come back soft and
            // the hard clause comes back as top, in the writer's soft-then-hard order.
            EXPECT_EQ(back.calls, std::to_string(c.first) + ":1;" + std::to_string(c.second) + ":-1;top:2;");
        } else {
            EXPECT_THROW(writeOriginalWcnf(formula, dir / "kept.wcnf", CompressionFormat::NONE),
                         std::invalid_argument);
            EXPECT_EQ(readBytes(dir / "kept.wcnf"), "old\n");
            // The "h" form has no top weight, so it must write this same formula without throwing.
            writeRevisedWcnf(formula, dir / "kept.wcnf", CompressionFormat::NONE);
        }
    }
}

// The index in the message counts within the hard or the soft clauses alone. The sample holds one
// hard clause, so the added hard clause is hard index 1. It holds two soft clauses, so the added
// soft clause is soft index 2.
TEST(WcnfWriting, TheLiteralZeroIsRefusedNamingHardOrSoft) {
    struct Case {
        Clause clause;
        Weight weight;
        std::string message;
    };
    const Case cases[] = {
        {{0, 2}, kHard, "The hard clause at index 1 holds the literal 0"},
        {{-5, 0}, soft(7), "The soft clause at index 2 holds the literal 0"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        WcnfFormula formula = sampleFormula();
        formula.add_clause(c.clause, c.weight);
        writeBytes(dir / "kept.wcnf", "old\n");
        for (const bool original : {false, true}) {
            try {
                if (original) {
                    writeOriginalWcnf(formula, dir / "kept.wcnf", CompressionFormat::NONE);
                } else {
                    writeRevisedWcnf(formula, dir / "kept.wcnf", CompressionFormat::NONE);
                }
                FAIL() << "a clause holding 0 was written";
            } catch (const std::invalid_argument& error) {
                // rfind with position 0 checks that the message starts with the expected text.
                EXPECT_EQ(std::string(error.what()).rfind(c.message, 0), 0u) << error.what();
            }
            // Neither form may replace the earlier file when it refuses a clause.
            EXPECT_EQ(readBytes(dir / "kept.wcnf"), "old\n");
        }
    }
}

// Each clause has 0 to 3 literals. Literal k takes a variable between k*1000+1 and k*1000+1000, so
// a clause never repeats a variable or holds opposite literals, and strict reading accepts it.
// About one clause in three is hard. Soft weights are 0 to 99, except every seventh index, which
// gets 2^40.
WcnfFormula randomFormula(std::size_t clauses, unsigned seed) {
    std::mt19937_64 rng(seed);
    WcnfFormula formula;
    for (std::size_t i = 0; i < clauses; ++i) {
        Clause clause;
        for (std::uint64_t k = rng() % 4; k > 0; --k) {
            const auto variable = static_cast<std::int64_t>(clause.size() * 1000 + rng() % 1000 + 1);
            clause.push_back(rng() % 2 ? variable : -variable);
        }
        if (rng() % 3 == 0) {
            formula.add_clause(clause, kHard);
        } else {
            formula.add_clause(clause, soft(i % 7 == 0 ? (std::uint64_t{1} << 40) : rng() % 100));
        }
    }
    return formula;
}

class WcnfFiles : public testing::TestWithParam<CompressionFormat> {};

// Both forms, read in both modes, must give back the same hard and soft clause lists, in the same
// order.
TEST_P(WcnfFiles, BothFormsReadBackUnchanged) {
    const WcnfFormula formula = randomFormula(30000, 11);
    TempDir dir;
    writeOriginalWcnf(formula, dir / "original", GetParam());
    writeRevisedWcnf(formula, dir / "revised", GetParam());
    for (const char* name : {"original", "revised"}) {
        for (const bool strict : {true, false}) {
            WcnfFormula back;
            loadWcnf(dir / name, back, strict);
            EXPECT_EQ(back.hard_clauses(), formula.hard_clauses()) << name;
            EXPECT_EQ(back.soft_clauses(), formula.soft_clauses()) << name;
        }
    }
}

// Writes to /dev/full fail, and the error, raised as runtime_error, must name that path for both
// forms.
TEST_P(WcnfFiles, WriteErrorsAreReported) {
    for (const bool original : {true, false}) {
        try {
            if (original) {
                writeOriginalWcnf(sampleFormula(), "/dev/full", GetParam());
            } else {
                writeRevisedWcnf(sampleFormula(), "/dev/full", GetParam());
            }
            FAIL() << "writing to /dev/full succeeded";
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find("/dev/full"), std::string::npos) << error.what();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, WcnfFiles, testing::ValuesIn(kWritableFormats), formatName);

// The last 5 bytes of a zstd file are cut off. Both modes must throw, yet clauses read before the
// damaged end must already have reached the formula.
TEST(WcnfDamagedFiles, TruncatedZstdRaisesInBothModes) {
    const WcnfFormula formula = randomFormula(100000, 3);
    TempDir dir;
    writeRevisedWcnf(formula, dir / "full", CompressionFormat::ZSTD);
    const std::string bytes = readBytes(dir / "full");
    // Keeping all but the final bytes damages only the end of the compressed stream.
    writeBytes(dir / "cut", bytes.substr(0, bytes.size() - 5));
    for (const bool strict : {true, false}) {
        WcnfFormula back;
        EXPECT_THROW(loadWcnf(dir / "cut", back, strict), std::runtime_error);
        EXPECT_GT(back.soft_clauses().size() + back.hard_clauses().size(), 0u);
    }
}

}  // namespace
