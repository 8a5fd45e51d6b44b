// Encodes typical constraints through PbEncoder into a CnfFormula and prints
// the clause count, the number of auxiliary variables and the time taken.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <korvanel/cnf_formula.hpp>

#include "pb_encoding/pb_encoder.hpp"

namespace {

struct Case {
    std::string name;
    std::vector<int64_t> literals;
    std::vector<int32_t> weights;
    int32_t bound;
};

Case cardinality(const std::string& name, int n, int32_t k) {
    Case c{name, {}, std::vector<int32_t>(static_cast<size_t>(n), 1), k};
    for (int v = 1; v <= n; ++v) c.literals.push_back(v);
    return c;
}

Case general(int n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int32_t> weight(1, 100);
    Case c{"pb, weights 1..100, n=" + std::to_string(n) + ", bound 25% of sum", {}, {}, 0};
    int64_t sum = 0;
    for (int v = 1; v <= n; ++v) {
        c.literals.push_back(v);
        c.weights.push_back(weight(rng));
        sum += c.weights.back();
    }
    c.bound = static_cast<int32_t>(sum / 4);
    return c;
}

}  // namespace

int main() {
    const std::vector<Case> cases = {
        cardinality("at-most-one, n=1000", 1000, 1),
        cardinality("at-most-one, n=100000", 100000, 1),
        cardinality("at-most-k, n=1000, k=500", 1000, 500),
        cardinality("at-most-k, n=10000, k=5000", 10000, 5000),
        general(1000, 42),
    };
    std::printf("| %-45s | %12s | %12s | %10s |\n", "constraint", "clauses", "aux vars", "time [s]");
    std::printf("|%s|%s|%s|%s|\n", std::string(47, '-').c_str(), std::string(14, '-').c_str(),
                std::string(14, '-').c_str(), std::string(12, '-').c_str());
    for (const Case& c : cases) {
        Korvanel::CnfFormula formula;
        const auto start = std::chrono::steady_clock::now();
        PbEncoder().encode_weighted(c.literals, c.weights, c.bound,
                                    Korvanel::PbConstraint::OP::LTE, formula);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        const uint64_t inputs = c.literals.size();
        const uint64_t aux = formula.max_var() > inputs ? formula.max_var() - inputs : 0;
        std::printf("| %-45s | %12zu | %12llu | %10.3f |\n", c.name.c_str(),
                    formula.clauses().size(), static_cast<unsigned long long>(aux),
                    elapsed.count());
        std::fflush(stdout);
    }
    return 0;
}
