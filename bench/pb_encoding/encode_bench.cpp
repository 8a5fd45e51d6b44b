// Encodes typical constraints into a CnfFormula and prints, per constraint,
// the clause count, the number of auxiliary variables, the time taken, the
// time per produced clause and a checksum of the produced clauses (FNV-1a
// over every literal in order, with a separator after each clause), so that
// a change of speed can be shown not to change the output.
//
// Rows without an encoder name go through PbEncoder with the library's
// default configuration (the best-of choice); the others name the encoder
// that a configuration forces and go through the PB2CNF driver.
//
// The sorting networks keep their measured costs in process-wide tables, so a
// row's output may depend on the rows before it: the rows always run in the
// order listed. `encode_bench <filter>` runs only the rows whose name contains
// the filter text (whose checksums then stand for that order).
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <korvanel/cnf_formula.hpp>

#include "pb_encoding/pb2cnf.hpp"
#include "pb_encoding/pb_config_class.hpp"
#include "pb_encoding/pb_encoder.hpp"
#include "usage.hpp"

namespace {

using OP = Korvanel::PbConstraint::OP;

struct Constraint {
    std::string name;
    std::vector<int64_t> literals;
    std::vector<int32_t> weights;
    int32_t bound;
    OP op = OP::LTE;
};

// How a row is encoded: through PbEncoder (no configuration change) or through
// the driver with a configuration that forces one encoder.
struct Row {
    Constraint constraint;
    std::string encoder;                          // empty: PbEncoder, best-of choice
    std::function<void(PBConfigClass&)> force;    // set when `encoder` is not empty
};

Constraint cardinality(int n, int32_t k, OP op = OP::LTE) {
    const char* relation = op == OP::EQ ? "exactly" : "at-most";
    std::string name = k == 1 && op == OP::LTE
                           ? "at-most-one, n=" + std::to_string(n)
                           : std::string(relation) + "-k, n=" + std::to_string(n) +
                                 ", k=" + std::to_string(k);
    Constraint c{name, {}, std::vector<int32_t>(static_cast<size_t>(n), 1), k, op};
    for (int v = 1; v <= n; ++v) c.literals.push_back(v);
    return c;
}

Constraint weighted(int n, int32_t maxWeight, uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int32_t> weight(1, maxWeight);
    Constraint c{"pb, weights 1.." + std::to_string(maxWeight) + ", n=" + std::to_string(n) +
                     ", bound 25% of sum",
                 {}, {}, 0};
    int64_t sum = 0;
    for (int v = 1; v <= n; ++v) {
        c.literals.push_back(v);
        c.weights.push_back(weight(rng));
        sum += c.weights.back();
    }
    c.bound = static_cast<int32_t>(sum / 4);
    return c;
}

Row best(Constraint c) { return Row{std::move(c), "", nullptr}; }

Row forced(Constraint c, std::string encoder, std::function<void(PBConfigClass&)> force) {
    return Row{std::move(c), std::move(encoder), std::move(force)};
}

// PbEncoder's steps with a configuration of the caller's choosing.
void encodeForced(const Row& row, Korvanel::CnfFormula& out) {
    auto config = std::make_shared<PBConfigClass>();
    row.force(*config);
    PB2CNF driver(config, nullptr);
    const Constraint& c = row.constraint;
    std::vector<int64_t> weights(c.weights.begin(), c.weights.end());
    std::vector<int32_t> literals(c.literals.begin(), c.literals.end());
    const int32_t firstAux = static_cast<int32_t>(c.literals.size()) + 1;
    std::vector<std::vector<int32_t>> clauses;
    switch (c.op) {
        case OP::EQ: driver.encodeBoth(weights, literals, c.bound, c.bound, clauses, firstAux); break;
        case OP::GTE: driver.encodeGeq(weights, literals, c.bound, clauses, firstAux); break;
        default: driver.encodeLeq(weights, literals, c.bound, clauses, firstAux); break;
    }
    Korvanel::Clause clause;
    for (const auto& libraryClause : clauses) {
        clause.assign(libraryClause.begin(), libraryClause.end());
        out.add_clause(clause);
    }
}

uint64_t checksum(const Korvanel::CnfFormula& formula) {
    constexpr uint64_t kPrime = 1099511628211ULL;
    uint64_t hash = 14695981039346656037ULL;
    auto mix = [&hash](uint64_t word) {
        for (int byte = 0; byte < 8; ++byte) {
            hash ^= (word >> (8 * byte)) & 0xffU;
            hash *= kPrime;
        }
    };
    for (const auto& clause : formula.clauses()) {
        for (int64_t literal : clause) mix(static_cast<uint64_t>(literal));
        mix(0);  // clause separator; 0 is never a literal
    }
    return hash;
}

std::vector<Row> rows() {
    auto set = [](auto member, int32_t value) {
        return [member, value](PBConfigClass& c) { c.*member = value; };
    };
    const Constraint pb200 = weighted(200, 20, 7);
    return {
        best(cardinality(1000, 1)),
        best(cardinality(100000, 1)),
        best(cardinality(1000, 100)),
        best(cardinality(1000, 500)),
        best(cardinality(10000, 5000)),
        best(cardinality(1000, 100, OP::EQ)),
        best(weighted(1000, 100, 42)),
        best(pb200),
        forced(pb200, "sorting networks", set(&PBConfigClass::pb_encoder, PB_ENCODER::SORTINGNETWORKS)),
        forced(pb200, "adder", set(&PBConfigClass::pb_encoder, PB_ENCODER::ADDER)),
        forced(pb200, "BDD", set(&PBConfigClass::pb_encoder, PB_ENCODER::BDD)),
        forced(pb200, "SWC", set(&PBConfigClass::pb_encoder, PB_ENCODER::SWC)),
        forced(pb200, "binary merge", set(&PBConfigClass::pb_encoder, PB_ENCODER::BINARY_MERGE)),
        forced(cardinality(1000, 100), "BDD", set(&PBConfigClass::amk_encoder, AMK_ENCODER::BDD)),
        forced(cardinality(1000, 1), "nested", set(&PBConfigClass::amo_encoder, AMO_ENCODER::NESTED)),
        forced(cardinality(1000, 1), "sequential", set(&PBConfigClass::amo_encoder, AMO_ENCODER::BDD)),
        forced(cardinality(1000, 1), "bimander", set(&PBConfigClass::amo_encoder, AMO_ENCODER::BIMANDER)),
        forced(cardinality(1000, 1), "commander", set(&PBConfigClass::amo_encoder, AMO_ENCODER::COMMANDER)),
        forced(cardinality(1000, 1), "binary", set(&PBConfigClass::amo_encoder, AMO_ENCODER::BINARY)),
        forced(cardinality(1000, 1), "naive", set(&PBConfigClass::amo_encoder, AMO_ENCODER::NAIVE)),
    };
}

constexpr const char* kUsage =
    "usage: bench_encode_bench [filter]\n"
    "\n"
    "Encodes typical pseudo-Boolean constraints and prints a row per constraint:\n"
    "clauses, auxiliary variables, time, time per clause and a checksum of the\n"
    "clauses. With filter, runs only the rows whose constraint and encoder names\n"
    "contain that text, in the order listed.\n";

}  // namespace

int main(int argc, char** argv) {
    if (const auto status = korvanel_bench::stopForArguments(argc, argv, 1, kUsage)) return *status;
    const std::string filter = argc > 1 ? argv[1] : "";
    std::printf("| %-44s | %-16s | %9s | %9s | %9s | %8s | %-16s |\n", "constraint", "encoder",
                "clauses", "aux vars", "time [ms]", "us/cl", "checksum");
    std::printf("|%s|%s|%s|%s|%s|%s|%s|\n", std::string(46, '-').c_str(),
                std::string(18, '-').c_str(), std::string(11, '-').c_str(),
                std::string(11, '-').c_str(), std::string(11, '-').c_str(),
                std::string(10, '-').c_str(), std::string(18, '-').c_str());
    for (const Row& row : rows()) {
        const Constraint& c = row.constraint;
        const std::string encoder = row.encoder.empty() ? "best-of" : row.encoder;
        if (!filter.empty() && (c.name + " " + encoder).find(filter) == std::string::npos) continue;
        Korvanel::CnfFormula formula;
        const auto start = std::chrono::steady_clock::now();
        if (row.encoder.empty())
            PbEncoder().encode_weighted(c.literals, c.weights, c.bound, c.op, formula);
        else
            encodeForced(row, formula);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        const uint64_t inputs = c.literals.size();
        const uint64_t aux = formula.max_var() > inputs ? formula.max_var() - inputs : 0;
        const size_t clauses = formula.clauses().size();
        const double perClause = clauses > 0 ? elapsed.count() * 1e6 / clauses : 0.0;
        std::printf("| %-44s | %-16s | %9zu | %9llu | %9.3f | %8.3f | %016llx |\n", c.name.c_str(),
                    encoder.c_str(), clauses, static_cast<unsigned long long>(aux),
                    elapsed.count() * 1e3, perClause,
                    static_cast<unsigned long long>(checksum(formula)));
        std::fflush(stdout);
    }
    return 0;
}
