// Runs the solve_dimacs example against the CaDiCaL fixture found through the
// plug-in search path.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>

#include <sstream>

#include "cnf_generators.hpp"
#include "core/files/dimacs_cnf.hpp"
#include "korvanel/cnf_formula.hpp"
#include "test_support.hpp"

namespace {

using namespace korvanel_test;
using Korvanel::file_formats::CompressionFormat;

// exitCode holds the exit status, or 1000 plus the signal number when the child was killed by a
// signal. output holds everything the child wrote to stdout.
struct ExampleRun {
    int exitCode = -1;
    std::string output;
};

// Runs the example with the search path isolated below `root`; when
// `signal` is set, sends it once the example reports that it is solving.
ExampleRun RunExample(const fs::path& root, const fs::path& file, int signal = 0) {
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("pipe failed");
    // Flushing before fork keeps buffered test output from being written a second time by the
    // child.
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == -1) {
        close(out[0]);
        close(out[1]);
        throw std::runtime_error("fork failed");
    }
    if (pid == 0) {
        // Both pipe ends are closed after dup2, so the child's stdout is the only writer left
        // open.
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        // Called only in the forked child, so the isolation cannot change the test process itself.
        IsolateSearchPath(root);
        const std::string program = SOLVE_DIMACS_EXAMPLE;
        execl(program.c_str(), program.c_str(), "cadical", file.c_str(), static_cast<char*>(nullptr));
        // Reached only if execl fails. _exit skips the exit handlers copied from the test process.
        _exit(127);
    }
    // With the parent's write end closed, read returns 0 once the child's stdout closes.
    close(out[1]);
    ExampleRun run;
    // After 60 seconds the child gets SIGKILL and reading stops. waitpid then reports 1009.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool signalled = false;
    char buffer[4096];
    for (;;) {
        pollfd fd{out[0], POLLIN, 0};
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            break;
        }
        // The 100 ms timeout lets the deadline be checked even while the child writes nothing.
        if (poll(&fd, 1, 100) <= 0) continue;
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n <= 0) break;
        run.output.append(buffer, static_cast<size_t>(n));
        // The marker is searched in all output read so far, so it is found even when it arrives
        // split across two reads. The signal is sent only once.
        if (signal != 0 && !signalled && run.output.find("c solving") != std::string::npos) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            kill(pid, signal);
            signalled = true;
        }
    }
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
    return run;
}

std::vector<int64_t> ModelOf(const std::string& output) {
    std::vector<int64_t> model;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        // Only lines starting with "v " count, and the terminating 0 is dropped. For example, "v 1
        // -2 0" yields {1, -2}.
        if (line.rfind("v ", 0) != 0) continue;
        std::istringstream values(line.substr(2));
        int64_t lit = 0;
        while (values >> lit) {
            if (lit != 0) model.push_back(lit);
        }
    }
    return model;
}

class SolveDimacsExample : public ::testing::Test {
protected:
    // The fixture goes under tmp/plugins/solvers, and each test passes tmp as the root of the
    // isolated search path.
    void SetUp() override { CopyFixture(Fixture("good", "cadical"), tmp.path() / "plugins" / "solvers"); }

    fs::path Write(const std::string& name, const std::vector<Korvanel::Clause>& clauses, CompressionFormat format) {
        Korvanel::CnfFormula formula;
        formula.add_clauses(clauses);
        const fs::path path = tmp.path() / name;
        Korvanel::dimacs::writeCnf(formula, path, format);
        return path;
    }

    TempDir tmp;
};

TEST_F(SolveDimacsExample, SolvesPlainAndCompressedFiles) {
    const auto satisfiable = Random3Cnf(300, 1260, 7, true);
    for (CompressionFormat format : {CompressionFormat::NONE, CompressionFormat::GZIP, CompressionFormat::XZ}) {
        const ExampleRun run = RunExample(tmp.path(), Write("random.cnf", satisfiable, format));
        // 10 and 20 are the usual DIMACS exit codes for satisfiable and unsatisfiable.
        EXPECT_EQ(run.exitCode, 10) << run.output;
        EXPECT_NE(run.output.find("\ns SATISFIABLE\n"), std::string::npos) << run.output;
        EXPECT_TRUE(Satisfies(ModelOf(run.output), satisfiable)) << run.output;
    }
    const ExampleRun unsat = RunExample(tmp.path(), Write("php9.cnf.zst", Pigeonhole(9), CompressionFormat::ZSTD));
    EXPECT_EQ(unsat.exitCode, 20) << unsat.output;
    EXPECT_NE(unsat.output.find("\ns UNSATISFIABLE\n"), std::string::npos) << unsat.output;
}

TEST_F(SolveDimacsExample, SignalsInterruptTheSolver) {
    const fs::path hard = Write("php12.cnf.bz2", Pigeonhole(12), CompressionFormat::BZIP2);
    const ExampleRun interrupted = RunExample(tmp.path(), hard, SIGINT);
    // 130 is 128 + SIGINT and 143 is 128 + SIGTERM. These are normal exits by the example; death
    // by the signal would show here as 1002 or 1015.
    EXPECT_EQ(interrupted.exitCode, 130) << interrupted.output;
    EXPECT_NE(interrupted.output.find("c interrupted\ns UNKNOWN\n"), std::string::npos) << interrupted.output;
    const ExampleRun terminated = RunExample(tmp.path(), hard, SIGTERM);
    EXPECT_EQ(terminated.exitCode, 143) << terminated.output;
}

TEST_F(SolveDimacsExample, ReportsAnUnknownSolverName) {
    // With no plug-in directory, "cadical" cannot be found. The example must then exit with 1 and
    // print no "s " status line.
    fs::remove_all(tmp.path() / "plugins");
    const ExampleRun run = RunExample(tmp.path(), Write("x.cnf", {{1}}, CompressionFormat::NONE));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.output.find("s "), std::string::npos) << run.output;
}

}  // namespace
