// Times DIMACS CNF and WCNF reading and writing in every compression format
// beside the matching command-line tools run on the same files.
//
//   bench_dimacs_files [scale] [directory]
//
// scale 1 (the default) is a random 3-CNF of 4 million clauses and a WCNF of
// 2 million weighted clauses (both forms); the files go to a fresh temporary
// directory (removed at the end) inside `directory` (default: the system
// temp dir).
//
// Loads: wall seconds, the median of three rounds when a load takes less than
// 1.5 seconds (a round runs the strict load, the lenient load and the tool,
// one after the other). "ours" loads into a CnfFormula or WcnfFormula
// (destruction not included); the tool decompresses the same file (wc -w for
// plain text). The checksum hashes the clauses loaded, in order, with their
// weights (soft clauses first, then hard ones).
// Writes: "ours" writes the formula, the tool compresses our plain text at the
// same level. Plain writes are timed in wall seconds; compressed ones, the
// slow part, run in parallel processes and are timed in CPU seconds each. The
// checksum hashes the bytes written.
// Goals: the largest ratio (ours / tool) accepted, "ok" or "MISS" beside it,
// on every load and on compressed writes. Plain writes (cat only copies the
// bytes) show the tool's time as a floor, without a goal.
// Tiny files: loads per second of a three-line file in every format.

#include "core/files/dimacs_cnf.hpp"
#include "core/files/dimacs_wcnf.hpp"
#include "core/files/text_output.hpp"
#include "korvanel/cnf_formula.hpp"
#include "korvanel/wcnf_formula.hpp"
#include "usage.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using Korvanel::file_formats::CompressionFormat;

namespace {

// The largest ratio of ours to the tool's time that meets the goal, where
// the tool is a peer (see the top of this file).
using Goal = std::optional<double>;
constexpr Goal kNoGoal = std::nullopt;

struct Format {
    CompressionFormat format;
    const char* name;
    const char* extension;
    const char* compress;    // command compressing stdin to stdout at the writer's level
    const char* decompress;  // command reading a file (to stdout)
    Goal loadGoal;           // allowed ratio of our load to the tool
};

const Format kFormats[] = {
    {CompressionFormat::NONE, "plain", "", "cat", "wc -w", 1.0},
    {CompressionFormat::GZIP, "gzip", ".gz", "gzip -6 -n", "gzip -dc", 1.15},
    {CompressionFormat::BZIP2, "bzip2", ".bz2", "bzip2 -9", "bzip2 -dc", 1.05},
    {CompressionFormat::XZ, "xz", ".xz", "xz -2 -T1 --check=crc32", "xz -dc", 1.1},
    {CompressionFormat::ZSTD, "zstd", ".zst", "zstd -q -3", "zstd -q -dc", 1.3},
};

// Compressed writes; plain writes against cat have none.
constexpr double kWriteGoal = 1.5;

const Format& formatOf(CompressionFormat format) {
    for (const Format& f : kFormats) {
        if (f.format == format) return f;
    }
    throw std::logic_error("no such format");
}

double seconds(const std::function<void()>& task) {
    const auto start = std::chrono::steady_clock::now();
    task();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void runCommand(const std::string& command) {
    if (std::system(command.c_str()) != 0) std::cerr << "command failed: " << command << "\n";
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Order-sensitive 64-bit hash.
struct Hash {
    std::uint64_t value = 0xcbf29ce484222325ull;
    void add(std::uint64_t word) {
        value = (value ^ word) * 0x100000001b3ull;
        value ^= value >> 31;
    }
};

std::uint64_t fileChecksum(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> block(1 << 20);
    Hash hash;
    while (in.read(block.data(), static_cast<std::streamsize>(block.size())) || in.gcount() > 0) {
        const auto got = static_cast<std::size_t>(in.gcount());
        std::size_t i = 0;
        for (; i + 8 <= got; i += 8) {
            std::uint64_t word;
            std::memcpy(&word, block.data() + i, 8);
            hash.add(word);
        }
        for (; i < got; ++i) hash.add(static_cast<unsigned char>(block[i]));
    }
    return hash.value;
}

std::uint64_t checksum(const Korvanel::CnfFormula& formula) {
    Hash hash;
    for (const Korvanel::Clause& clause : formula.clauses()) {
        for (const auto literal : clause) hash.add(static_cast<std::uint64_t>(literal));
        hash.add(0);
    }
    return hash.value;
}

std::uint64_t checksum(const Korvanel::WcnfFormula& formula) {
    Hash hash;
    for (const auto& [weight, clause] : formula.soft_clauses()) {
        hash.add(weight);
        for (const auto literal : clause) hash.add(static_cast<std::uint64_t>(literal));
        hash.add(0);
    }
    for (const Korvanel::Clause& clause : formula.hard_clauses()) {
        hash.add(~std::uint64_t{0});
        for (const auto literal : clause) hash.add(static_cast<std::uint64_t>(literal));
        hash.add(0);
    }
    return hash.value;
}

// ---- the table ----

void header() {
    std::printf("| %-34s | %7s | %-24s | %7s | %5s | %4s | %-4s | %-16s |\n", "operation", "ours s", "tool",
                "tool s", "ratio", "goal", "", "checksum");
    std::printf("|%s|%s|%s|%s|%s|%s|%s|%s|\n", std::string(36, '-').c_str(), std::string(9, '-').c_str(),
                std::string(26, '-').c_str(), std::string(9, '-').c_str(), std::string(7, '-').c_str(),
                std::string(6, '-').c_str(), std::string(6, '-').c_str(), std::string(18, '-').c_str());
}

void row(const std::string& what, double ours, const std::string& tool, double theirs, Goal goal,
         std::uint64_t checksum) {
    const double ratio = ours / theirs;
    char goalText[16] = "-";
    if (goal) std::snprintf(goalText, sizeof goalText, "%4.2f", *goal);
    const char* verdict = !goal ? "" : ratio <= *goal ? "ok" : "MISS";
    std::printf("| %-34s | %7.3f | %-24s | %7.3f | %5.2f | %4s | %-4s | %016llx |\n", what.c_str(), ours,
                tool.c_str(), theirs, ratio, goalText, verdict, static_cast<unsigned long long>(checksum));
    std::fflush(stdout);
}

// ---- compressed writes: parallel processes, CPU seconds each ----

struct WriteJob {
    std::string label;                  // the row's operation
    std::function<void()> ours;         // our writer, run in a child process
    std::string command;                // the tool's command line
    fs::path output;                    // our writer's file
    double oursCpu = 0;
    double toolCpu = 0;
};

double cpuSeconds(const rusage& usage) {
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

pid_t startChild(const std::function<void()>& work) {
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        int status = 0;
        try {
            work();
        } catch (const std::exception& error) {
            std::cerr << "error: " << error.what() << "\n";
            status = 1;
        }
        std::_Exit(status);
    }
    return pid;
}

// Runs every job's two processes, `parallel` at a time, and records their CPU seconds.
void runWriteJobs(std::vector<WriteJob>& jobs, unsigned parallel) {
    struct Task {
        WriteJob* job;
        bool tool;
    };
    std::vector<Task> tasks;
    for (WriteJob& job : jobs) {
        tasks.push_back({&job, false});
        tasks.push_back({&job, true});
    }
    std::map<pid_t, Task> running;
    std::size_t next = 0;
    while (next < tasks.size() || !running.empty()) {
        while (next < tasks.size() && running.size() < parallel) {
            const Task task = tasks[next++];
            const pid_t pid = task.tool ? startChild([&] {
                execl("/bin/sh", "sh", "-c", ("exec " + task.job->command).c_str(), static_cast<char*>(nullptr));
                throw std::runtime_error("exec failed");
            })
                                        : startChild(task.job->ours);
            running.emplace(pid, task);
        }
        int status = 0;
        rusage usage{};
        const pid_t done = wait4(-1, &status, 0, &usage);
        if (done < 0) throw std::runtime_error("wait4 failed");
        const auto found = running.find(done);
        if (found == running.end()) continue;
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::cerr << "failed: " << found->second.job->label << (found->second.tool ? " (tool)" : "") << "\n";
        }
        (found->second.tool ? found->second.job->toolCpu : found->second.job->oursCpu) = cpuSeconds(usage);
        running.erase(found);
    }
}

// ---- formulas ----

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

// ---- one kind of file (CNF, or one WCNF form) ----

struct Kind {
    std::string name;      // "CNF", "WCNF revised", "WCNF original"
    std::string writeLabel;
    std::string loadLabel;
    fs::path plain;        // our plain text
    std::function<void(const fs::path&, CompressionFormat)> write;
    std::size_t clauses;
    bool weighted;
};

fs::path fileOf(const Kind& kind, const Format& f) { return kind.plain.string() + f.extension; }

// The tool compressing our plain text into `output`.
std::string toolCompression(const Format& f, const Kind& kind, const fs::path& output) {
    return std::string(f.compress) + " < " + kind.plain.string() + " > " + output.string();
}

// One load of `file`, timed; its checksum is taken afterwards.
double timedLoad(const Kind& kind, const fs::path& file, bool strict, std::uint64_t& sum) {
    std::size_t clauses = 0;
    double time = 0;
    if (kind.weighted) {
        Korvanel::WcnfFormula loaded;
        time = seconds([&] { Korvanel::dimacs::loadWcnf(file, loaded, strict); });
        clauses = loaded.soft_clauses().size() + loaded.hard_clauses().size();
        sum = checksum(loaded);
    } else {
        Korvanel::CnfFormula loaded;
        time = seconds([&] { Korvanel::dimacs::loadCnf(file, loaded, strict); });
        clauses = loaded.clauses().size();
        sum = checksum(loaded);
    }
    if (clauses != kind.clauses) std::cerr << "wrong clause count\n";
    return time;
}

// Rounds of the strict load, the lenient load and the tool; three rounds
// when a load takes less than 1.5 seconds.
void loadRows(const Kind& kind, const Format& f) {
    const fs::path file = fileOf(kind, f);
    const std::string tool = std::string(f.decompress) + " " + file.string() + " > /dev/null";
    std::vector<double> strict;
    std::vector<double> lenient;
    std::vector<double> theirs;
    std::uint64_t sums[2] = {};
    for (int round = 0; round < 3; ++round) {
        strict.push_back(timedLoad(kind, file, true, sums[0]));
        lenient.push_back(timedLoad(kind, file, false, sums[1]));
        theirs.push_back(seconds([&] { runCommand(tool); }));
        if (strict.front() > 1.5) break;
    }
    row(kind.loadLabel + " strict " + f.name, median(strict), f.decompress, median(theirs), f.loadGoal, sums[0]);
    row(kind.loadLabel + " lenient " + f.name, median(lenient), f.decompress, median(theirs), f.loadGoal, sums[1]);
}

void printTitle(const std::string& title) { std::printf("\n%s\n\n", title.c_str()); }

// ---- tiny files ----

void tinyFiles(const fs::path& dir) {
    printTitle("Tiny file (3 lines, strict loadCnf): loads per second");
    std::printf("| %-8s | %10s | %8s |\n", "format", "loads/s", "us/load");
    std::printf("|----------|------------|----------|\n");
    Korvanel::CnfFormula formula;
    formula.add_clause({1, -2});
    formula.add_clause({2, 3});
    for (const Format& f : kFormats) {
        const fs::path file = dir / (std::string("tiny.cnf") + f.extension);
        Korvanel::dimacs::writeCnf(formula, file, f.format);
        constexpr int kLoads = 2000;
        const double time = seconds([&] {
            for (int i = 0; i < kLoads; ++i) {
                Korvanel::CnfFormula loaded;
                Korvanel::dimacs::loadCnf(file, loaded, true);
            }
        });
        std::printf("| %-8s | %10.0f | %8.1f |\n", f.name, kLoads / time, time / kLoads * 1e6);
    }
    std::fflush(stdout);
}

// Removes the benchmark's directory on every exit.
struct ScratchDir {
    fs::path path;
    ~ScratchDir() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

constexpr const char* kUsage =
    "usage: bench_dimacs_files [scale] [folder]\n"
    "\n"
    "Times DIMACS CNF and WCNF loads and writes in every compression format beside\n"
    "the command-line tools run on the same files, and loads of tiny files.\n"
    "scale 1 (the default) is a CNF of 4 million clauses and a WCNF of 2 million;\n"
    "the files go to a fresh temporary folder inside folder (default: the system's\n"
    "temporary folder), removed at the end.\n";

// The scale argument: a positive number, written out in full.
std::optional<double> parseScale(const char* text) {
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(text, &end);
    if (end == text || *end != '\0' || errno == ERANGE || !std::isfinite(value) || value <= 0) return std::nullopt;
    return value;
}

}  // namespace

int main(int argc, char** argv) {
    if (const auto status = korvanel_bench::stopForArguments(argc, argv, 2, kUsage)) return *status;
    const std::optional<double> parsedScale = argc > 1 ? parseScale(argv[1]) : 1.0;
    if (!parsedScale)
        return korvanel_bench::refuseArguments("scale must be a positive number, not '" + std::string(argv[1]) + "'",
                                               kUsage);
    try {
        const double scale = *parsedScale;
        const fs::path base = argc > 2 ? fs::path(argv[2]) : fs::temp_directory_path();
        std::string pattern = (base / "korvanel-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            return 1;
        }
        const ScratchDir dir{pattern};
        const auto total = std::chrono::steady_clock::now();

        std::mt19937_64 rng(20240601);
        const auto cnfClauses = static_cast<std::size_t>(4'000'000 * scale);
        const auto wcnfClauses = static_cast<std::size_t>(2'000'000 * scale);
        const Korvanel::CnfFormula cnf = randomCnf(cnfClauses, static_cast<std::uint64_t>(cnfClauses / 4.26), rng);
        const Korvanel::WcnfFormula wcnf = randomWcnf(wcnfClauses, static_cast<std::uint64_t>(wcnfClauses / 4.0), rng);

        const std::vector<Kind> kinds = {
            {"CNF", "writeCnf", "loadCnf", dir.path / "random.cnf",
             [&](const fs::path& file, CompressionFormat format) { Korvanel::dimacs::writeCnf(cnf, file, format); },
             cnfClauses, false},
            {"WCNF revised", "write revised", "loadWcnf revised", dir.path / "revised.wcnf",
             [&](const fs::path& file, CompressionFormat format) {
                 Korvanel::dimacs::writeRevisedWcnf(wcnf, file, format);
             },
             wcnfClauses, true},
            {"WCNF original", "write original", "loadWcnf original", dir.path / "original.wcnf",
             [&](const fs::path& file, CompressionFormat format) {
                 Korvanel::dimacs::writeOriginalWcnf(wcnf, file, format);
             },
             wcnfClauses, true},
        };

        // Plain writes (wall seconds), then every compressed write in parallel processes.
        const Format& plain = kFormats[0];
        const fs::path toolOutput = dir.path / "tool.out";
        std::map<std::string, std::pair<double, double>> plainWrites;  // ours, tool
        for (const Kind& kind : kinds) {
            plainWrites[kind.name] = {seconds([&] { kind.write(kind.plain, CompressionFormat::NONE); }),
                                      seconds([&] { runCommand(toolCompression(plain, kind, toolOutput)); })};
        }
        std::vector<WriteJob> jobs;
        // The slowest compressions first, so that the parallel writes end together.
        for (const CompressionFormat slowestFirst :
             {CompressionFormat::XZ, CompressionFormat::BZIP2, CompressionFormat::GZIP, CompressionFormat::ZSTD}) {
            const Format& f = formatOf(slowestFirst);
            for (const Kind& kind : kinds) {
                const fs::path file = fileOf(kind, f);
                jobs.push_back({kind.writeLabel + " " + f.name, [&kind, &f, file] { kind.write(file, f.format); },
                                toolCompression(f, kind, file.string() + ".tool"), file});
            }
        }
        const unsigned parallel = std::max(2u, std::thread::hardware_concurrency()) - 1;
        const double writing = seconds([&] { runWriteJobs(jobs, parallel); });
        for (const WriteJob& job : jobs) fs::remove(job.output.string() + ".tool");

        for (const Kind& kind : kinds) {
            const std::size_t bytes = fs::file_size(kind.plain);
            printTitle(kind.name + ": " + std::to_string(kind.clauses) + " clauses, " +
                       std::to_string(bytes / 100000 / 10.0).substr(0, 5) + " MB of text");
            header();
            const auto [ours, tool] = plainWrites[kind.name];
            row(kind.writeLabel + " plain", ours, plain.compress, tool, kNoGoal, fileChecksum(kind.plain));
            loadRows(kind, plain);
            for (const Format& f : kFormats) {
                if (f.format == CompressionFormat::NONE) continue;
                for (const WriteJob& job : jobs) {
                    if (job.output != fileOf(kind, f)) continue;
                    row(job.label + " (cpu)", job.oursCpu, f.compress, job.toolCpu, kWriteGoal,
                        fileChecksum(job.output));
                }
                loadRows(kind, f);
            }
        }
        const double scan = seconds([&] {
            Korvanel::dimacs::detail::refuseZeroLiterals(cnf.clauses(), "clause");
        });
        std::printf("\nThe check for the literal 0 before writing the CNF: %.3f s (%.0f%% of its plain write)\n", scan,
                    100 * scan / plainWrites["CNF"].first);
        std::printf("Compressed writes: %zu processes, %u at a time, %.0f s\n", 2 * jobs.size(), parallel, writing);
        tinyFiles(dir.path);
        std::printf("\nTotal: %.0f s\n",
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - total).count());
    } catch (const std::exception& error) {
        std::cerr << "error: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
