#pragma once
// What a benchmark program says about its arguments: its usage, printed to
// standard output for -h or --help (the program then measures nothing), or to
// standard error after the reason why an argument was refused.
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace korvanel_bench {

// Prints the reason and the usage to standard error; returns the exit status.
inline int refuseArguments(const std::string& reason, const char* usage) {
    std::fprintf(stderr, "%s\n\n%s", reason.c_str(), usage);
    return 2;
}

// For a program that takes at most `most` arguments: the exit status when it
// must stop before measuring, 0 once the usage was asked for and printed, 2
// after refusing an argument beyond those; nothing when it may run.
inline std::optional<int> stopForArguments(int argc, char** argv, int most, const char* usage) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "-h" || argument == "--help") {
            std::fputs(usage, stdout);
            return 0;
        }
    }
    if (argc - 1 > most) return refuseArguments("unexpected argument '" + std::string(argv[most + 1]) + "'", usage);
    return std::nullopt;
}

}  // namespace korvanel_bench
