// Times DIMACS CNF and WCNF reading and writing in every compression format
// beside the matching command-line tools run on the same files.
//
//   bench_dimacs_files [scale] [directory]
//
// "ours" times the load into a CnfFormula or WcnfFormula (destruction not
// included); "reader" the same load into a container that only counts.
// scale 1 (the default) is a random 3-CNF of 4 million clauses and a WCNF of
// 2 million weighted clauses; the files go to a fresh temporary directory
// (removed at the end) inside `directory` (default: the system temp dir).

#include "core/files/dimacs_cnf.hpp"
#include "core/files/dimacs_wcnf.hpp"
#include "korvanel/cnf_formula.hpp"
#include "korvanel/wcnf_formula.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using Korvanel::file_formats::CompressionFormat;

namespace {

struct Format {
    CompressionFormat format;
    const char* name;
    const char* extension;
    const char* compress;    // command compressing stdin to stdout at the writer's level
    const char* decompress;  // command decompressing a file to stdout
};

const Format kFormats[] = {
    {CompressionFormat::NONE, "plain", "", "cat", "wc -w"},
    {CompressionFormat::GZIP, "gzip", ".gz", "gzip -6 -n", "gzip -dc"},
    {CompressionFormat::BZIP2, "bzip2", ".bz2", "bzip2 -9", "bzip2 -dc"},
    {CompressionFormat::XZ, "xz", ".xz", "xz -2 -T1 --check=crc32", "xz -dc"},
    {CompressionFormat::ZSTD, "zstd", ".zst", "zstd -q -3", "zstd -q -dc"},
};

double seconds(const std::function<void()>& task) {
    const auto start = std::chrono::steady_clock::now();
    task();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double runTool(const std::string& command) {
    return seconds([&] {
        if (std::system(command.c_str()) != 0) std::cerr << "command failed: " << command << "\n";
    });
}

std::string compressCommand(const Format& f, const fs::path& plain, const fs::path& dir) {
    return std::string(f.compress) + " < " + plain.string() + " > " + (dir / "tool.out").string();
}

std::string decompressCommand(const Format& f, const fs::path& file) {
    return std::string(f.decompress) + " " + file.string() + " > /dev/null";
}

// Allowed ratio of a load to the reference tool's decompression.
double loadGoal(const Format& f) { return f.format == CompressionFormat::NONE ? 2.0 : 1.3; }

// `readerOnly`: the same load into a container that only counts, or < 0.
void row(const std::string& what, double ours, double readerOnly, const std::string& tool,
         double theirs, double goal) {
    const double ratio = ours / theirs;
    const std::string alone = readerOnly < 0 ? "" : std::to_string(readerOnly).substr(0, 5);
    std::printf("| %-34s | %8.3f | %8s | %-26s | %8.3f | %5.2f | %4.1f | %-4s |\n", what.c_str(), ours,
                alone.c_str(), tool.c_str(), theirs, ratio, goal, ratio <= goal ? "ok" : "MISS");
    std::fflush(stdout);
}

void header() {
    std::printf("| %-34s | %8s | %8s | %-26s | %8s | %5s | %4s | %-4s |\n", "operation", "ours s",
                "reader s", "tool", "tool s", "ratio", "goal", "");
    std::printf("|%s|%s|%s|%s|%s|%s|%s|%s|\n", std::string(36, '-').c_str(),
                std::string(10, '-').c_str(), std::string(10, '-').c_str(),
                std::string(28, '-').c_str(), std::string(10, '-').c_str(),
                std::string(7, '-').c_str(), std::string(6, '-').c_str(), std::string(6, '-').c_str());
}

// Counts what a reader delivers without storing it.
struct CountingCnf : Korvanel::ClauseContainer {
    std::size_t clauses = 0;
    std::uint64_t max_var() const override { return 0; }
    void set_minimum_var(std::uint64_t) override {}
    void add_clause(const Korvanel::Clause&) override { ++clauses; }
};

struct CountingWcnf : Korvanel::WClauseContainer {
    std::size_t clauses = 0;
    std::uint64_t max_var() const override { return 0; }
    void set_minimum_var(std::uint64_t) override {}
    void add_clause(const Korvanel::Clause&, Korvanel::Weight) override { ++clauses; }
};

// Fills `clause` with literals over distinct random variables.
void randomClause(Korvanel::Clause& clause, std::uint64_t variables, std::mt19937_64& rng) {
    std::uniform_int_distribution<std::int64_t> pick(1, static_cast<std::int64_t>(variables));
    for (std::size_t i = 0; i < clause.size(); ++i) {
        std::int64_t variable;
        bool fresh;
        do {
            variable = pick(rng);
            fresh = true;
            for (std::size_t j = 0; j < i; ++j) fresh = fresh && (clause[j] != variable && clause[j] != -variable);
        } while (!fresh);
        clause[i] = (rng() & 1) ? variable : -variable;
    }
}

Korvanel::CnfFormula randomCnf(std::size_t clauses, std::uint64_t variables, std::mt19937_64& rng) {
    Korvanel::CnfFormula formula;
    Korvanel::Clause clause(3);
    for (std::size_t i = 0; i < clauses; ++i) {
        randomClause(clause, variables, rng);
        formula.add_clause(clause);
    }
    return formula;
}

Korvanel::WcnfFormula randomWcnf(std::size_t clauses, std::uint64_t variables, std::mt19937_64& rng) {
    Korvanel::WcnfFormula formula;
    std::uniform_int_distribution<std::uint64_t> weight(1, 1000);
    for (std::size_t i = 0; i < clauses; ++i) {
        const bool hard = i % 2 == 0;
        Korvanel::Clause clause(hard ? 3 : 1 + rng() % 2);
        randomClause(clause, variables, rng);
        if (hard) {
            formula.add_clause(clause, Korvanel::SPECIAL_WEIGHTS::TOP_WEIGHT);
        } else {
            formula.add_clause(clause, Korvanel::Weight(std::in_place_index<0>, weight(rng)));
        }
    }
    return formula;
}

void benchCnf(const fs::path& dir, double scale, std::mt19937_64& rng) {
    const auto clauses = static_cast<std::size_t>(4'000'000 * scale);
    const Korvanel::CnfFormula formula =
        randomCnf(clauses, static_cast<std::uint64_t>(clauses / 4.26), rng);
    const fs::path plain = dir / "random.cnf";
    Korvanel::dimacs::writeCnf(formula, plain, CompressionFormat::NONE);
    std::printf("\nCNF: %zu clauses, %llu variables, %.1f MB of text\n\n", clauses,
                static_cast<unsigned long long>(formula.max_var()), fs::file_size(plain) / 1e6);
    header();
    for (const Format& f : kFormats) {
        const fs::path file = dir / (std::string("out.cnf") + f.extension);
        const double write = seconds([&] { Korvanel::dimacs::writeCnf(formula, file, f.format); });
        row(std::string("writeCnf ") + f.name, write, -1, f.compress,
            runTool(compressCommand(f, plain, dir)), 1.5);
        const double tool = runTool(decompressCommand(f, file));
        for (const bool strict : {true, false}) {
            Korvanel::CnfFormula loaded;
            const double load = seconds([&] { Korvanel::dimacs::loadCnf(file, loaded, strict); });
            if (loaded.clauses().size() != clauses) std::cerr << "wrong clause count\n";
            CountingCnf counted;
            const double alone = seconds([&] { Korvanel::dimacs::loadCnf(file, counted, strict); });
            row(std::string("loadCnf ") + (strict ? "strict " : "lenient ") + f.name, load, alone,
                f.decompress, tool, loadGoal(f));
        }
        fs::remove(file);
    }
}

void benchWcnf(const fs::path& dir, double scale, std::mt19937_64& rng) {
    const auto clauses = static_cast<std::size_t>(2'000'000 * scale);
    const Korvanel::WcnfFormula formula =
        randomWcnf(clauses, static_cast<std::uint64_t>(clauses / 4.0), rng);
    const fs::path plain = dir / "random.wcnf";
    Korvanel::dimacs::writeRevisedWcnf(formula, plain, CompressionFormat::NONE);
    std::printf("\nWCNF: %zu clauses (half hard), %llu variables, %.1f MB of text (revised form)\n\n",
                clauses, static_cast<unsigned long long>(formula.max_var()),
                fs::file_size(plain) / 1e6);
    header();
    for (const Format& f : kFormats) {
        for (const bool original : {false, true}) {
            const fs::path file = dir / (std::string(original ? "out-original.wcnf" : "out.wcnf") + f.extension);
            const double write = seconds([&] {
                if (original) {
                    Korvanel::dimacs::writeOriginalWcnf(formula, file, f.format);
                } else {
                    Korvanel::dimacs::writeRevisedWcnf(formula, file, f.format);
                }
            });
            const std::string form = original ? "original " : "revised ";
            row("write " + form + f.name, write, -1, f.compress,
                runTool(compressCommand(f, plain, dir)), 1.5);
            const double tool = runTool(decompressCommand(f, file));
            for (const bool strict : {true, false}) {
                Korvanel::WcnfFormula loaded;
                const double load = seconds([&] { Korvanel::dimacs::loadWcnf(file, loaded, strict); });
                if (loaded.soft_clauses().size() + loaded.hard_clauses().size() != clauses) {
                    std::cerr << "wrong clause count\n";
                }
                CountingWcnf counted;
                const double alone = seconds([&] { Korvanel::dimacs::loadWcnf(file, counted, strict); });
                row("loadWcnf " + form + (strict ? "strict " : "lenient ") + f.name, load, alone,
                    f.decompress, tool, loadGoal(f));
            }
            fs::remove(file);
        }
    }
}

// Removes the benchmark's directory on every exit.
struct ScratchDir {
    fs::path path;
    ~ScratchDir() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

}  // namespace

int main(int argc, char** argv) {
    try {
        const double scale = argc > 1 ? std::stod(argv[1]) : 1.0;
        const fs::path base = argc > 2 ? fs::path(argv[2]) : fs::temp_directory_path();
        std::string pattern = (base / "korvanel-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            return 1;
        }
        const ScratchDir dir{pattern};
        std::mt19937_64 rng(20240601);
        benchCnf(dir.path, scale, rng);
        benchWcnf(dir.path, scale, rng);
    } catch (const std::exception& error) {
        std::cerr << "error: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
