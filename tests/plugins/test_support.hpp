#pragma once

// Helpers for tests that touch process-wide state (environment, signals,
// loaded libraries) or use the fixture plug-ins.

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <thread>

#include "temp_dir.hpp"

namespace korvanel_test {

namespace fs = std::filesystem;

// Runs `body` in a forked child process and fails the calling test when the
// child reports a failure, throws, dies or does not end within `timeout`.
template <class Body>
void RunInChild(Body&& body, std::chrono::seconds timeout = std::chrono::seconds(60)) {
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = fork();
    ASSERT_NE(pid, -1) << "fork failed";
    if (pid == 0) {
        int code = 0;
        try {
            body();
            code = ::testing::Test::HasFailure() ? 1 : 0;
        } catch (const std::exception& error) {
            std::fprintf(stderr, "child: uncaught exception: %s\n", error.what());
            code = 2;
        } catch (...) {
            std::fprintf(stderr, "child: uncaught exception\n");
            code = 2;
        }
        std::fflush(stdout);
        std::fflush(stderr);
        _exit(code);
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            FAIL() << "child process did not end in time (hang)";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(WIFEXITED(status)) << "child process died with signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "child process reported a failure";
}

// Points every search-path variable at folders below `root`, so that nothing
// in the real home or system folders is ever walked.
inline void IsolateSearchPath(const fs::path& root) {
    setenv("HOME", (root / "home").c_str(), 1);
    setenv("XDG_DATA_HOME", (root / "data-home").c_str(), 1);
    setenv("XDG_DATA_DIRS", (root / "data-dirs").c_str(), 1);
    setenv("KORVANEL_PLUGINS_PATH", (root / "plugins").c_str(), 1);
}

// Copies a fixture library into `dir` (created when missing), keeping its name
// unless another is given; returns the copy's path.
inline fs::path CopyFixture(const fs::path& fixture, const fs::path& dir, const std::string& name = "") {
    fs::create_directories(dir);
    const fs::path target = dir / (name.empty() ? fixture.filename().string() : name);
    fs::copy_file(fixture, target, fs::copy_options::overwrite_existing);
    return target;
}

// The path of a fixture in the build folder, e.g. Fixture("good", "minimal_SatSolver").
inline fs::path Fixture(const std::string& folder, const std::string& name) {
    return fs::path(KORVANEL_FIXTURE_DIR) / folder / ("fixture_" + name + ".so");
}

}  // namespace korvanel_test
