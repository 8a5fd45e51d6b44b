// Solves a DIMACS CNF file (plain, gzip, bzip2, xz or zstd) with a SAT solver
// plug-in found by its implementation name on the plug-in search path.
// Ctrl-C (SIGINT) or SIGTERM interrupts the solver.
//
//   solve_dimacs <implementation-name> <file.cnf>
//
// Prints "s SATISFIABLE" with the model on "v" lines, "s UNSATISFIABLE" or
// "s UNKNOWN"; exits with 10, 20 or 0 like a competition solver, 130 or 143
// when interrupted by SIGINT or SIGTERM, and 1 on an error.
#include <cstdio>
#include <exception>
#include <iostream>
#include <memory>
#include <string>

#include "core/files/dimacs_cnf.hpp"
#include "core/plugins/plugin_library.hpp"
#include "core/signals/interrupt_watch.hpp"
#include "korvanel/korvanel.hpp"

namespace {

using namespace Korvanel;
namespace signals = Korvanel::Core::signals;

// Watches for interrupts while it lives; stops the watch also when solve throws.
class InterruptWatch {
public:
    explicit InterruptWatch(SatSolver& solver) { signals::watchForInterrupt<NonIncrSatSolver>(solver); }
    InterruptWatch(const InterruptWatch&) = delete;
    InterruptWatch& operator=(const InterruptWatch&) = delete;
    ~InterruptWatch() { signals::stopWatchingForInterrupt(); }
};

void printModel(const std::vector<int64_t>& model) {
    std::string line = "v";
    for (int64_t lit : model) {
        std::string token = " " + std::to_string(lit);
        if (line.size() + token.size() > 78) {
            std::cout << line << '\n';
            line = "v";
        }
        line += token;
    }
    std::cout << line << " 0\n";
}

int run(const std::string& name, const std::string& file) {
    Core::PluginLibrary<SatSolver> registry;
    std::unique_ptr<SatSolver> solver(registry.new_instance(name));
    dimacs::loadCnf(file, *solver, false);

    std::optional<bool> answer;
    {
        InterruptWatch watch(*solver);
        std::cout << "c solving with " << name << std::endl;
        answer = solver->solve({}, SolvingBudget{});
    }
    switch (signals::takeReceivedSignal()) {
        case signals::SignalOutcome::INTERRUPTED:
            std::cout << "c interrupted\ns UNKNOWN" << std::endl;
            return 130;
        case signals::SignalOutcome::TERMINATED:
            std::cout << "c terminated\ns UNKNOWN" << std::endl;
            return 143;
        case signals::SignalOutcome::UNKNOWN_SIGNAL:
            std::cout << "c unknown signal received\ns UNKNOWN" << std::endl;
            return 1;
        case signals::SignalOutcome::NO_SIGNAL:
            break;
    }
    if (!answer) {
        std::cout << "s UNKNOWN" << std::endl;
        return 0;
    }
    if (!*answer) {
        std::cout << "s UNSATISFIABLE" << std::endl;
        return 20;
    }
    std::cout << "s SATISFIABLE\n";
    printModel(solver->model());
    std::cout.flush();
    return 10;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: " << argv[0] << " <implementation-name> <file.cnf>\n";
        return 1;
    }
    try {
        return run(argv[1], argv[2]);
    } catch (const std::exception& error) {
        std::cerr << "c error: " << error.what() << std::endl;
        return 1;
    }
}
