// Times modref and add_to_container on three large models and prints one
// table row per model: time, clauses, variables and the peak resident memory
// of the process so far.
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <sys/resource.h>

#include <korvanel/cnf_formula.hpp>

#include "expressions/clause_extraction.hpp"
#include "expressions/dimacs_variable_pool.hpp"
#include "expressions/full_cnf.hpp"
#include "expressions/nodes.hpp"
#include "usage.hpp"

namespace {

using Clock = std::chrono::steady_clock;

// Names run from x1 to xcount, so variables[i] is x(i+1); each row's model builds its own set.
std::vector<BooleanExpression> makeVariables(int count) {
    std::vector<BooleanExpression> variables;
    variables.reserve(count);
    for (int i = 1; i <= count; ++i) variables.push_back(Bool::create("x" + std::to_string(i)));
    return variables;
}

// (a) 100,000 random 3-literal clauses over 20,000 variables.
BooleanExpression randomThreeSat(std::mt19937& random) {
    const auto variables = makeVariables(20000);
    std::uniform_int_distribution<int> pick(0, 19999);
    std::bernoulli_distribution negate(0.5);
    // The pick range 0..19999 matches the 20,000 variables. A clause may repeat a variable, since
    // nothing checks that its three picks differ.
    auto literal = [&] {
        const BooleanExpression& v = variables[pick(random)];
        return negate(random) ? Not(v) : v;
    };
    BooleanExpression formula;
    for (int i = 0; i < 100000; ++i) {
        // The first two literals go into named variables so that the random draws happen in a
        // fixed order. The order in which a call's arguments are evaluated is unspecified, so
        // drawing inside the arguments could give another formula from the same seed.
        BooleanExpression lit1 = literal();
        BooleanExpression lit2 = literal();
        BooleanExpression clause = Or(Or(lit1, lit2), literal());
        // Clauses are joined left-deep, as And(And(c0, c1), c2) and so on. The default-constructed
        // formula is never read, because the first pass replaces it.
        formula = i == 0 ? clause : And(formula, clause);
    }
    return formula;
}

// (b) x1 + ... + x100000 <= 50000.
BooleanExpression cardinality() {
    const auto variables = makeVariables(100000);
    IntegerExpression sum = variables[0];
    for (size_t i = 1; i < variables.size(); ++i) sum = Add(sum, variables[i]);
    return LessOrEqual(sum, 50000);
}

// (c) 10,000 comparisons of 2 to 5 weighted literals, joined by AND and OR.
BooleanExpression smallComparisons(std::mt19937& random) {
    const auto variables = makeVariables(2000);
    std::uniform_int_distribution<int> pick(0, 1999);
    std::uniform_int_distribution<int> size(2, 5);
    std::uniform_int_distribution<int> coefficient(-4, 4);
    std::uniform_int_distribution<int> op(0, 4);
    std::bernoulli_distribution conjunction(0.7);
    BooleanExpression formula;
    for (int i = 0; i < 10000; ++i) {
        const int n = size(random);
        // Coefficients range over -4..4, zero included. The bound is n/2, so 2 or 3 terms give 1
        // and 4 or 5 terms give 2.
        IntegerExpression sum = Multiply(coefficient(random), variables[pick(random)]);
        for (int k = 1; k < n; ++k) sum = Add(sum, Multiply(coefficient(random), variables[pick(random)]));
        BooleanExpression comparison = PseudoBooleanOperation::create(
            static_cast<PseudoBooleanOperation::Type>(op(random)), sum, n / 2);
        if (i == 0) {
            formula = comparison;
        } else {
            // Each new comparison is joined by AND with probability 0.7 and by OR otherwise,
            // always onto the chain built so far.
            formula = conjunction(random) ? And(formula, comparison) : Or(formula, comparison);
        }
    }
    return formula;
}

// The counter is held through a shared_ptr, so every copy of the returned function shares it and
// names go on as t0, t1, and so on. A fresh generator starts again at t0.
NewAuxFn counterGenerator() {
    auto next = std::make_shared<long>(0);
    return [next] { return Bool::create("t" + std::to_string((*next)++)); };
}

// On Linux ru_maxrss is in kilobytes, so dividing by 1024 gives megabytes. It is the peak of the
// whole process and never falls, so later rows include the peaks of earlier ones.
long peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void run(const char* name, const BooleanExpression& model) {
    auto start = Clock::now();
    BooleanExpression cnf = modref(model, counterGenerator());
    const double modrefSeconds = secondsSince(start);
    // Drops this handle on the modref result before the second conversion starts.
    cnf = false;

    auto pool = std::make_shared<DimacsVariablePool>();
    Korvanel::CnfFormula formula;
    start = Clock::now();
    // The timing covers modref again plus the clause extraction into formula through the pool.
    // Each call to the lambda gets its own counter.
    add_to_container(model, [](const BooleanExpression& e) { return modref(e, counterGenerator()); }, formula, pool);
    const double addSeconds = secondsSince(start);
    std::printf("| %-36s | %10.3f | %18.3f | %10d | %10d | %7ld |\n", name, modrefSeconds, addSeconds,
                formula.num_clauses(), static_cast<int>(formula.max_var()), peakMegabytes());
    std::fflush(stdout);
}

constexpr const char* kUsage =
    "usage: bench_expression_conversion\n"
    "\n"
    "Times modref and add_to_container on three large models and prints a row per\n"
    "model: seconds, clauses, variables and the peak resident memory so far.\n";

}  // namespace

int main(int argc, char** argv) {
    if (const auto status = korvanel_bench::stopForArguments(argc, argv, 0, kUsage)) return *status;
    // Models (a) and (c) draw from this one generator in turn, so reordering the rows changes
    // model (c).
    std::mt19937 random(12345);
    std::printf("| %-36s | %10s | %18s | %10s | %10s | %7s |\n", "model", "modref s", "add_to_container s",
                "clauses", "variables", "peak MB");
    std::printf("|%s|%s|%s|%s|%s|%s|\n", std::string(38, '-').c_str(), std::string(12, '-').c_str(),
                std::string(20, '-').c_str(), std::string(12, '-').c_str(), std::string(12, '-').c_str(),
                std::string(9, '-').c_str());
    run("(a) 100,000 random 3-literal clauses", randomThreeSat(random));
    run("(b) x1 + ... + x100000 <= 50000", cardinality());
    run("(c) 10,000 small comparisons, AND/OR", smallComparisons(random));
    return 0;
}
