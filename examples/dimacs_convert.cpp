// Reads a DIMACS CNF or WCNF file in any compression and writes it again in
// the compression you choose, printing what it read.
//
//   dimacs_convert INPUT OUTPUT [none|gzip|bzip2|xz|zstd] [--wcnf] [--lenient]
//
// The input's compression is detected from its first bytes (pipes work too); a WCNF file is
// recognised by --wcnf or by ".wcnf" in its name. Without arguments the
// program converts a small example formula through every compression in a
// temporary directory.

#include "core/files/dimacs_cnf.hpp"
#include "core/files/dimacs_wcnf.hpp"
#include "korvanel/cnf_formula.hpp"
#include "korvanel/wcnf_formula.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Korvanel::file_formats::CompressionFormat;

namespace {

// Maps the optional third argument to a compression; main checks membership before calling at(),
// and demonstrate uses only names listed here, so at() never throws in either place.
const std::map<std::string, CompressionFormat> kFormats = {
    {"none", CompressionFormat::NONE}, {"gzip", CompressionFormat::GZIP},
    {"bzip2", CompressionFormat::BZIP2}, {"xz", CompressionFormat::XZ},
    {"zstd", CompressionFormat::ZSTD}};

// Elapsed seconds on the monotonic clock, kept as a fraction.
double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Loads the input, then writes it in the chosen compression, timing the two steps apart: the read
// time runs from start, the write time from a stamp taken after loading. strict goes to the loader
// and is false only after --lenient. Load or write errors are not caught here and reach main's
// handler.
void convert(const fs::path& input, const fs::path& output, CompressionFormat format, bool wcnf,
             bool strict) {
    const auto start = std::chrono::steady_clock::now();
    if (wcnf) {
        Korvanel::WcnfFormula formula;
        Korvanel::dimacs::loadWcnf(input, formula, strict);
        const double read = secondsSince(start);
        const auto written = std::chrono::steady_clock::now();
        Korvanel::dimacs::writeRevisedWcnf(formula, output, format);
        std::printf("%s: %zu hard and %zu soft clauses, %llu variables, soft weight %llu; "
                    "read in %.3f s, wrote %s (%s) in %.3f s\n",
                    input.c_str(), formula.hard_clauses().size(),
                    formula.soft_clauses().size(), static_cast<unsigned long long>(formula.max_var()),
                    static_cast<unsigned long long>(formula.total_weight()), read, output.c_str(),
                    compressionName(format), secondsSince(written));
    } else {
        Korvanel::CnfFormula formula;
        Korvanel::dimacs::loadCnf(input, formula, strict);
        const double read = secondsSince(start);
        const auto written = std::chrono::steady_clock::now();
        Korvanel::dimacs::writeCnf(formula, output, format);
        std::printf("%s: %zu clauses, %llu variables; read in %.3f s, wrote %s (%s) in %.3f s\n",
                    input.c_str(), formula.clauses().size(),
                    static_cast<unsigned long long>(formula.max_var()), read, output.c_str(),
                    compressionName(format), secondsSince(written));
    }
}

// Converts a small pigeonhole formula plain -> gzip -> bzip2 -> xz -> zstd -> plain.
int demonstrate() {
    // mkdtemp overwrites the trailing XXXXXX in place, so the buffer must be writable and end in
    // exactly that suffix; afterwards pattern holds the created directory's name.
    std::string pattern = (fs::temp_directory_path() / "korvanel-demo-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path dir(pattern);
    Korvanel::CnfFormula holes;  // 6 pigeons, 5 holes
    // Pigeon p in hole h becomes variable p*5+h+1, so pigeon 0 in hole 0 is 1 and pigeon 5 in hole
    // 4 is 30; the variables run 1 to 30 and never reach 0.
    const auto var = [](int pigeon, int hole) { return static_cast<std::int64_t>(pigeon * 5 + hole + 1); };
    // Six clauses, one per pigeon: it sits in at least one of the five holes.
    for (int p = 0; p < 6; ++p) {
        Korvanel::Clause some;
        for (int h = 0; h < 5; ++h) some.push_back(var(p, h));
        holes.add_clause(some);
    }
    // For each hole, no two pigeons p<q share it: 5 holes times 15 pairs gives 75 binary clauses,
    // 81 in all. Six pigeons cannot fit five holes, so the formula is unsatisfiable.
    for (int h = 0; h < 5; ++h) {
        for (int p = 0; p < 6; ++p) {
            for (int q = p + 1; q < 6; ++q) holes.add_clause({-var(p, h), -var(q, h)});
        }
    }
    fs::path previous = dir / "pigeons.cnf";
    Korvanel::dimacs::writeCnf(holes, previous, CompressionFormat::NONE);
    // Each step reads the previous file, detecting its compression, and writes the next in the
    // named one. The chain ends uncompressed and loads strictly.
    for (const char* name : {"gzip", "bzip2", "xz", "zstd", "none"}) {
        const fs::path next = dir / (std::string("pigeons-") + name + ".cnf");
        convert(previous, next, kFormats.at(name), false, true);
        previous = next;
    }
    // Reached only when every conversion returned; an exception goes to main first and leaves the
    // directory in place.
    fs::remove_all(dir);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        if (argc == 1) return demonstrate();
        std::vector<std::string> positional;
        bool wcnf = false;
        bool strict = true;
        // Flags may appear anywhere; all other arguments are positional, kept in order.
        for (int i = 1; i < argc; ++i) {
            const std::string arg = argv[i];
            if (arg == "--wcnf") {
                wcnf = true;
            } else if (arg == "--lenient") {
                strict = false;
            } else {
                positional.push_back(arg);
            }
        }
        // Accepts two or three positionals, and a third must be a kFormats key. Usage errors exit
        // with 2, exceptions with 1.
        if (positional.size() < 2 || positional.size() > 3 ||
            (positional.size() == 3 && kFormats.count(positional[2]) == 0)) {
            std::cerr << "usage: dimacs_convert INPUT OUTPUT [none|gzip|bzip2|xz|zstd] [--wcnf] "
                         "[--lenient]\n";
            return 2;
        }
        const fs::path input = positional[0];
        // Either --wcnf or ".wcnf" anywhere in the file name, as in "a.wcnf.gz", selects WCNF.
        wcnf = wcnf || input.filename().string().find(".wcnf") != std::string::npos;
        // Without a third argument the output is written uncompressed.
        const CompressionFormat format =
            positional.size() == 3 ? kFormats.at(positional[2]) : CompressionFormat::NONE;
        convert(input, positional[1], format, wcnf, strict);
        return 0;
    } catch (const std::exception& error) {
        std::cerr << "error: " << error.what() << "\n";
        return 1;
    }
}
