// Pins the exact output of the driver: a hash of every clause, in order, for
// a table of constraints covering every encoder family, the best-of choice
// and its trial encodings. A change in any clause, its order or the
// auxiliary numbering changes a hash.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <korvanel/cnf_formula.hpp>

#include "pb_encoding/pb2cnf.hpp"
#include "pb_encoding/pb_encoder.hpp"
#include "pb_encoding/vector_clause_database.hpp"
#include "support/child_process.hpp"

namespace {

using PBEnc::PBConstraint;
using PBEnc::WeightedLit;

struct Case {
    const char* name;
    std::function<PBConstraint()> constraint;
    std::function<void(PBConfigClass&)> configure;
    uint64_t hash;
};

// Builds n terms of weight 1 over consecutive variables, for example units(3) gives variables 1, 2
// and 3, and units(3, 5) gives 5, 6 and 7.
std::vector<WeightedLit> units(int n, int first = 1) {
    std::vector<WeightedLit> terms;
    for (int v = first; v < first + n; ++v) terms.emplace_back(v, 1);
    return terms;
}

// Weights fall in 1..maxWeight, so maxWeight must be at least 1. A fixed seed gives the same terms
// on every run, and std::mt19937's output sequence is fixed by the standard, so the pinned hashes
// don't depend on the standard library.
std::vector<WeightedLit> weighted(int n, int64_t maxWeight, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<WeightedLit> terms;
    for (int v = 1; v <= n; ++v) terms.emplace_back(v, 1 + static_cast<int64_t>(rng() % maxWeight));
    return terms;
}

// A plain sum with no overflow check; the table's weights are small enough that it can't wrap.
int64_t sumOf(const std::vector<WeightedLit>& terms) {
    int64_t sum = 0;
    for (const auto& t : terms) sum += t.weight;
    return sum;
}

// sum <= a quarter of the weights, as a constraint.
PBConstraint quarter(int n, int64_t maxWeight, uint32_t seed) {
    const auto terms = weighted(n, maxWeight, seed);
    // Integer division rounds down, so a weight sum of 50 gives the bound 12.
    return PBConstraint(terms, PBEnc::LEQ, sumOf(terms) / 4);
}

// Takes the constraint by value, so the caller's object is untouched and the returned copy carries
// the conditionals.
PBConstraint withConditionals(PBConstraint c, std::vector<int32_t> conditionals) {
    c.addConditionals(conditionals);
    return c;
}

// FNV-1a over the low `bytes` bytes of each word.
struct Fnv {
    // The seed and the multiplier below are the 64-bit FNV-1a constants; changing either changes
    // every pinned hash.
    uint64_t hash = 14695981039346656037ULL;
    // Feeds the word's bytes least significant first, so the hash is the same on any machine byte
    // order; mix(0x0102, 2) feeds 0x02 then 0x01.
    void mix(uint64_t word, int bytes) {
        for (int byte = 0; byte < bytes; ++byte) {
            hash ^= (word >> (8 * byte)) & 0xffU;
            hash *= 1099511628211ULL;
        }
    }
};

// Checks every case's hash in one fresh process, in table order (the sorting
// networks' cost tables start empty and fill as the cases run); a mismatch
// reports the hash found.
template <typename C, typename Hash>
void expectPinned(const std::vector<C>& table, Hash hashOf) {
    // The second argument is the result the child must return. Every case runs before the lambda
    // returns, so all mismatches are printed in one run, not just the first.
    pbtest::expectInChild(
        [&] {
            bool ok = true;
            for (const C& c : table) {
                const uint64_t hash = hashOf(c);
                if (hash == c.hash) continue;
                // Prints all 16 hex digits, so a changed hash can be copied straight into the
                // table.
                std::fprintf(stderr, "%s: 0x%016llx\n", c.name, static_cast<unsigned long long>(hash));
                ok = false;
            }
            return ok;
        },
        true);
}

// FNV-1a over every literal and a separator after each clause, then the
// largest variable handed out.
uint64_t encodingHash(const Case& c) {
    // Each case gets its own config, so one case's configure cannot carry over into later cases.
    auto config = std::make_shared<PBConfigClass>();
    if (c.configure) c.configure(*config);
    PB2CNF driver(config);
    std::vector<std::vector<int32_t>> clauses;
    VectorClauseDatabase db(config, &clauses);
    // Auxiliaries start at 5000, above every input variable in the table (at most 300) and its
    // conditionals (201, 202 and 41).
    AuxVarManager aux(5000);
    driver.encode(c.constraint(), db, aux);
    Fnv fnv;
    for (const auto& clause : clauses) {
        // The cast to uint32_t hashes a negative literal as its two's-complement bytes; -1 feeds
        // ff ff ff ff.
        for (int32_t lit : clause) fnv.mix(static_cast<uint32_t>(lit), 4);
        // A zero word closes each clause, so [1,2][3] and [1][2,3] hash differently; 0 is never a
        // literal.
        fnv.mix(0, 4);
    }
    // Mixing in the largest auxiliary handed out catches variables that were drawn even if no
    // clause uses them.
    fnv.mix(static_cast<uint32_t>(aux.getBiggestReturnedAuxVar()), 4);
    return fnv.hash;
}

// Returns a configure lambda that assigns one member through a pointer-to-member. T is deduced
// from both arguments, so the value's type must match the member exactly, which is why a 64-bit
// member is given int64_t{20000}.
template <typename T>
std::function<void(PBConfigClass&)> set(T PBConfigClass::*member, T value) {
    return [member, value](PBConfigClass& c) { c.*member = value; };
}

const std::vector<Case>& cases() {
    using C = PBConfigClass;
    // A function-local static is built once, on first use. Its order is the run order, which
    // matters because state filled by earlier cases stays in the process.
    static const std::vector<Case> table = {
        {"at most 1 of 20", [] { return PBConstraint(units(20), PBEnc::LEQ, 1); }, nullptr, 0xe30beb38a50e0773},
        {"at most 1 of 300", [] { return PBConstraint(units(300), PBEnc::LEQ, 1); }, nullptr, 0xc90d6b51a77619e4},
        {"exactly 1 of 40, naive", [] { return PBConstraint(units(40), PBEnc::BOTH, 1, 1); },
         set(&C::amo_encoder, 7), 0xc91280a1edfaae8f},
        {"exactly 1 of 40, commander", [] { return PBConstraint(units(40), PBEnc::BOTH, 1, 1); },
         set(&C::amo_encoder, 4), 0x31c4c497fb734d1d},
        {"at most 1 of 40, bimander sqrt", [] { return PBConstraint(units(40), PBEnc::LEQ, 1); },
         [](C& c) { c.amo_encoder = 3; c.bimander_group_mode = 1; }, 0xc3d082bd37370e21},
        {"at most 1 of 40, k-product k=3", [] { return PBConstraint(units(40), PBEnc::LEQ, 1); },
         set(&C::k_product_k, 3), 0x562010ff51359e0e},
        {"at most 1 of 40, binary", [] { return PBConstraint(units(40), PBEnc::LEQ, 1); },
         set(&C::amo_encoder, 6), 0xfb2712a545712dd9},
        {"at most 1 of 40, sequential", [] { return PBConstraint(units(40), PBEnc::LEQ, 1); },
         set(&C::amo_encoder, 2), 0x3a74b4cf467c4f40},
        {"at most 3 of 8", [] { return PBConstraint(units(8), PBEnc::LEQ, 3); }, nullptr, 0x2ac68bf4c28aedfc},
        {"at most 20 of 200", [] { return PBConstraint(units(200), PBEnc::LEQ, 20); }, nullptr, 0xfae8f8bb54a85a49},
        {"at most 150 of 200", [] { return PBConstraint(units(200), PBEnc::LEQ, 150); }, nullptr, 0xe44efd75486e7f1d},
        {"between 10 and 30 of 120", [] { return PBConstraint(units(120), PBEnc::BOTH, 30, 10); },
         nullptr, 0x8dff52fda65df4f0},
        {"at least 60 of 90", [] { return PBConstraint(units(90), PBEnc::GEQ, 60); }, nullptr, 0x63dcb5172060c743},
        {"at most 20 of 200, conditional",
         [] { return withConditionals(PBConstraint(units(200), PBEnc::LEQ, 20), {201, -202}); },
         nullptr, 0x7888b5ac2bd5bb3f},
        {"at most 40 of 300, BDD", [] { return PBConstraint(units(300), PBEnc::LEQ, 40); },
         set(&C::amk_encoder, 1), 0x39e2f140540504c4},
        {"at most 40 of 300, card", [] { return PBConstraint(units(300), PBEnc::LEQ, 40); },
         set(&C::amk_encoder, 2), 0xefd4b490c5ddf31d},
        {"pb 12 weights", [] { return quarter(12, 9, 1); }, nullptr, 0x87a2038db885cc2e},
        {"pb 60 weights", [] { return quarter(60, 20, 2); }, nullptr, 0x89f4a472b1d2f690},
        {"pb 200 weights, budget 20000", [] { return quarter(200, 100, 3); },
         set(&C::max_clauses_per_constraint, int64_t{20000}), 0x0fe35b42517bc28f},
        {"pb 80 weights, sorting networks", [] { return quarter(80, 30, 4); }, set(&C::pb_encoder, 3), 0xbb78445235e93b9e},
        {"pb 80 weights, adder", [] { return quarter(80, 30, 4); }, set(&C::pb_encoder, 4), 0x6423de6cd7f9f9c6},
        {"pb 80 weights, BDD", [] { return quarter(80, 30, 4); }, set(&C::pb_encoder, 1), 0xca7199621b1de702},
        {"pb 80 weights, SWC", [] { return quarter(80, 30, 4); }, set(&C::pb_encoder, 2), 0xe3961365e9add377},
        {"pb 80 weights, binary merge", [] { return quarter(80, 30, 4); }, set(&C::pb_encoder, 5), 0x803e37f9f28db579},
        {"pb 80 weights, binary merge split",
         [] { return quarter(80, 30, 4); },
         [](C& c) { c.pb_encoder = 5; c.binary_merge_split_literal = true; }, 0xa9d0f427665b34af},
        {"pb 80 weights, binary merge totalizer",
         [] { return quarter(80, 30, 4); },
         [](C& c) { c.pb_encoder = 5; c.binary_merge_use_totalizer = true; }, 0xcc0d68741c506583},
        {"pb 80 weights, sorting networks cached",
         [] { return quarter(80, 30, 4); },
         [](C& c) { c.pb_encoder = 3; c.use_formula_cache = true; }, 0x1bb8c8f9431de758},
        {"pb 40 weights between, BDD",
         [] { return PBConstraint(weighted(40, 10, 5), PBEnc::BOTH, 120, 80); }, set(&C::pb_encoder, 1), 0xe2655fd4221f170c},
        {"pb 40 weights between, adder",
         [] { return PBConstraint(weighted(40, 10, 5), PBEnc::BOTH, 120, 80); }, set(&C::pb_encoder, 4), 0x1a856b952931bee2},
        {"pb 40 weights between, sorting networks",
         [] { return PBConstraint(weighted(40, 10, 5), PBEnc::BOTH, 120, 80); }, set(&C::pb_encoder, 3), 0xfff851e485338ce1},
        {"pb 40 weights between, SWC",
         [] { return PBConstraint(weighted(40, 10, 5), PBEnc::BOTH, 120, 80); }, set(&C::pb_encoder, 2), 0xc9e2b5472c7d0c95},
        {"pb 40 weights between, conditional",
         [] {
             // Conditional 41 lies just past the inputs 1..40.
             return withConditionals(PBConstraint(weighted(40, 10, 5), PBEnc::BOTH, 120, 80), {41});
         },
         nullptr, 0x735c00a84eaf6d18},
        {"pb 150 weights", [] { return quarter(150, 50, 6); }, nullptr, 0x45dea7a96cb994d3},
    };
    return table;
}

// PbEncoder into a CnfFormula whose largest variable is 1000: every
// comparison, over literals of both signs and weights of both signs.
struct AdapterCase {
    const char* name;
    int n;
    // Only rows with maxWeight above 1 ever get negative weights, as adapterHash shows.
    int32_t maxWeight;  // weights in [-maxWeight, maxWeight], 0 left out
    int32_t bound;
    // The comparison joins the weighted sum and the bound; the table uses all five of LT, LTE, GT,
    // GTE and EQ.
    Korvanel::PbConstraint::OP op;
    uint64_t hash;
};

uint64_t adapterHash(const AdapterCase& c) {
    // The seed comes from n and maxWeight alone, so two rows with the same pair get the same
    // literals and weights. For example, n = 100 and maxWeight = 1 give seed 3101.
    std::mt19937 rng(static_cast<uint32_t>(c.n * 31 + c.maxWeight));
    std::vector<int64_t> literals;
    std::vector<int32_t> weights;
    for (int v = 1; v <= c.n; ++v) {
        // A literal is negated when rng() % 4 is 0, about one time in four.
        literals.push_back(rng() % 4 ? v : -v);
        int32_t w = 1 + static_cast<int32_t>(rng() % static_cast<uint32_t>(c.maxWeight));
        // When maxWeight is 1, the && stops before the third rng() call, so cardinality rows draw
        // two numbers per variable and weighted rows three. Each draw order is part of what the
        // hashes pin.
        weights.push_back(c.maxWeight > 1 && rng() % 5 == 0 ? -w : w);
    }
    Korvanel::CnfFormula formula;
    // This matches the largest input of the biggest row, n = 1000.
    formula.set_minimum_var(1000);
    PbEncoder().encode_weighted(literals, weights, c.bound, c.op, formula);
    Fnv fnv;
    for (const auto& clause : formula.clauses()) {
        // Literals here are 64-bit and hash as 8 bytes each. A single 0xff byte closes each
        // clause, and unlike encodingHash no largest-variable word is mixed in.
        for (int64_t lit : clause) fnv.mix(static_cast<uint64_t>(lit), 8);
        fnv.mix(0xff, 1);
    }
    return fnv.hash;
}

const std::vector<AdapterCase>& adapterCases() {
    using OP = Korvanel::PbConstraint::OP;
    static const std::vector<AdapterCase> table = {
        {"at most 1 of 50", 50, 1, 1, OP::LTE, 0x14434fc505fefdd9},
        {"fewer than 30 of 100", 100, 1, 30, OP::LT, 0xcc7b0070b7d43eac},
        {"more than 60 of 100", 100, 1, 60, OP::GT, 0xba31db2bfae509cb},
        {"at least 10 of 100", 100, 1, 10, OP::GTE, 0x9577b28d047164b9},
        {"exactly 40 of 100", 100, 1, 40, OP::EQ, 0x98a28625a99b8dc5},
        {"at most 100 of 1000", 1000, 1, 100, OP::LTE, 0x8250300fbc799eec},
        {"weighted, at most 300", 120, 12, 300, OP::LTE, 0xd0a73a2cdcb01f95},
        {"weighted, at least 80", 120, 12, 80, OP::GTE, 0xd9f9290e7d29e578},
        {"weighted, exactly 50", 60, 9, 50, OP::EQ, 0xaf7aa775839a3a56},
    };
    return table;
}

// gtest runs suites whose names end in DeathTest before the other suites, as it advises for tests
// that start child processes.
TEST(EncodingChecksumsDeathTest, PbEncoderEncodesAsPinned) { expectPinned(adapterCases(), adapterHash); }

TEST(EncodingChecksumsDeathTest, EveryCaseEncodesAsPinned) { expectPinned(cases(), encodingHash); }

}  // namespace
