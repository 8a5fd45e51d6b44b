// Times one comparison x1 + ... + xn <= k (or, with weights, w1*x1 + ... <= k)
// two ways, each into a CnfFormula: the pseudo-Boolean encoder alone
// (PbEncoder::encode_weighted over the numbers 1..n) and the full conversion
// as add_to_container with modref numbers it (expression nodes, auxiliaries,
// variable pool). Prints one line per way: the median seconds of the runs,
// the clauses, and an FNV-1a checksum of the clauses in order. The full
// conversion draws its auxiliaries from defaultNewAux, as Python's to_cnf.
// Each way makes one untimed run first; the timings leave out building the
// constraint, the literal list, the empty formula and the pool. A header line
// names the columns.
//
//     bench_comparison_encoding [n [k [runs [w [way]]]]]    (defaults 1000 100 5 1 both)
//
// With w > 1 the weights are drawn from 1..w (std::mt19937, seed 42); way is
// native, modelling or both (in this order, in one process).
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <korvanel/cnf_formula.hpp>

#include "expressions/auxiliary_variables.hpp"
#include "expressions/clause_extraction.hpp"
#include "expressions/dimacs_variable_pool.hpp"
#include "expressions/full_cnf.hpp"
#include "expressions/nodes.hpp"
#include "pb_encoding/pb_encoder.hpp"
#include "usage.hpp"

namespace {

using Clock = std::chrono::steady_clock;

uint64_t checksum(const Korvanel::CnfFormula& formula) {
    uint64_t hash = 14695981039346656037ull;
    auto mix = [&hash](int64_t value) {
        for (int byte = 0; byte < 8; ++byte) {
            hash ^= static_cast<uint64_t>(value >> (8 * byte)) & 0xff;
            hash *= 1099511628211ull;
        }
    };
    for (const Korvanel::Clause& clause : formula.clauses()) {
        for (int64_t literal : clause) mix(literal);
        mix(0);
    }
    return hash;
}

// Each run starts with a new formula and pool, made and dropped outside the timing.
template <typename Run>
void report(const char* way, int runs, Run run) {
    std::vector<double> seconds;
    Korvanel::CnfFormula formula;
    run(formula, std::make_shared<DimacsVariablePool>());
    for (int i = 0; i < runs; ++i) {
        formula = Korvanel::CnfFormula();
        auto pool = std::make_shared<DimacsVariablePool>();
        const auto start = Clock::now();
        run(formula, pool);
        seconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
    std::sort(seconds.begin(), seconds.end());
    std::printf("%-9s %10.6f %10zu %016llx\n", way, seconds[seconds.size() / 2], formula.clauses().size(),
                static_cast<unsigned long long>(checksum(formula)));
    std::fflush(stdout);
}

constexpr const char* kUsage =
    "usage: bench_comparison_encoding [n [k [runs [w [way]]]]]   (defaults 1000 100 5 1 both)\n"
    "\n"
    "Times x1 + ... + xn <= k (with w > 1, weights drawn from 1..w) into a\n"
    "CnfFormula: the pseudo-Boolean encoder alone (way native), the conversion of\n"
    "the modelling layer (way modelling), or both; prints the median seconds of\n"
    "the runs, the clauses and a checksum of the clauses per way.\n";

}  // namespace

int main(int argc, char** argv) {
    if (const auto status = korvanel_bench::stopForArguments(argc, argv, 5, kUsage)) return *status;
    const int n = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int32_t k = argc > 2 ? std::atoi(argv[2]) : 100;
    const int runs = std::max(1, argc > 3 ? std::atoi(argv[3]) : 5);
    const int maxWeight = std::max(1, argc > 4 ? std::atoi(argv[4]) : 1);
    const std::string way = argc > 5 ? argv[5] : "both";
    if (way != "native" && way != "modelling" && way != "both") {
        std::fprintf(stderr, "way must be native, modelling or both\n");
        return 2;
    }

    std::mt19937 random(42);
    std::uniform_int_distribution<int32_t> draw(1, maxWeight);
    std::vector<int64_t> literals;
    std::vector<int32_t> weights;
    IntegerExpression sum = 0;
    for (int i = 1; i <= n; ++i) {
        literals.push_back(i);
        weights.push_back(maxWeight == 1 ? 1 : draw(random));
        BooleanExpression x = Bool::create("x" + std::to_string(i));
        IntegerExpression term = weights.back() == 1 ? IntegerExpression{x} : Multiply(weights.back(), x);
        sum = i == 1 ? term : Add(sum, term);
    }
    const BooleanExpression comparison = LessOrEqual(sum, k);

    std::printf("%-9s %10s %10s %-16s\n", "way", "median s", "clauses", "checksum");

    if (way != "modelling") {
        report("native", runs, [&](Korvanel::CnfFormula& formula, const std::shared_ptr<DimacsVariablePool>&) {
            PbEncoder().encode_weighted(literals, weights, k, Korvanel::PbConstraint::OP::LTE, formula);
        });
    }
    if (way != "native") {
        report("modelling", runs, [&](Korvanel::CnfFormula& formula, const std::shared_ptr<DimacsVariablePool>& pool) {
            add_to_container(comparison, FullCnfTransformer{defaultNewAux}, formula, pool);
        });
    }
    return 0;
}
