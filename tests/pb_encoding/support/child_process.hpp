#pragma once

#include <functional>

namespace pbtest {

// Collects failed checks of a child process (reported on its stderr).
struct Checks {
    bool ok = true;
    void expect(bool condition, const char* what);
};

// Runs `checks` in a child process and expects it to return true. With
// `fresh`, the child is a new execution of the current test, so that
// process-wide state (node counter, formula cache, configuration holder)
// is as after loading; otherwise it is a fork of this process.
void expectInChild(const std::function<bool()>& checks, bool fresh);

}  // namespace pbtest
