#pragma once

// Runs a test's body in a child process, for what changes the whole process
// (the current folder, the user, the mounts it sees).

#include <exception>
#include <functional>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace korvanel_test {

// A child process started by startInChild, and where its outcome comes.
struct Child {
    pid_t pid;
    int outcome;
};

// Starts `body` in a child process, which goes on beside the caller.
inline Child startInChild(const std::function<std::string()>& body) {
    int channel[2];
    if (::pipe(channel) != 0) throw std::runtime_error("pipe failed");
    const pid_t child = ::fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        ::close(channel[0]);
        std::string outcome;
        try {
            outcome = body();
        } catch (const std::exception& error) {
            outcome = error.what();
        }
        [[maybe_unused]] const ssize_t sent = ::write(channel[1], outcome.data(), outcome.size());
        ::_exit(0);
    }
    ::close(channel[1]);
    return Child{child, channel[0]};
}

// Waits for `child` to end; returns what its body returned, or what it
// threw, as text.
inline std::string awaitChild(const Child& child) {
    std::string outcome;
    char block[4096];
    ssize_t got;
    while ((got = ::read(child.outcome, block, sizeof block)) > 0) outcome.append(block, static_cast<std::size_t>(got));
    ::close(child.outcome);
    int status = 0;
    ::waitpid(child.pid, &status, 0);
    if (!WIFEXITED(status)) return "the child ended abnormally";
    return outcome;
}

// Runs `body` in a child process; returns what it returns, or what it threw,
// as text.
inline std::string runInChild(const std::function<std::string()>& body) { return awaitChild(startInChild(body)); }

}  // namespace korvanel_test
