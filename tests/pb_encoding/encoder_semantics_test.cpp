// Every encoder on its own: for small constraints, the clauses admit exactly
// the assignments of the inputs that satisfy the constraint (auxiliaries
// free), conditionals included, and the database's conditionals are restored.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <string>

#include "pb_encoding/adder_encoding.hpp"
#include "pb_encoding/amo_encoders.hpp"
#include "pb_encoding/amo_group_encoders.hpp"
#include "pb_encoding/bdd_encoder.hpp"
#include "pb_encoding/binary_merge.hpp"
#include "pb_encoding/card_encoding.hpp"
#include "pb_encoding/pre_encoder.hpp"
#include "pb_encoding/vector_clause_database.hpp"
#include "support/pb_semantics.hpp"

namespace {

// Sets which constraints a case receives. AMO and AMK are built directly by cardinality. PB_ANY
// takes the pre-encoder's PB or AMK results, and PB_LEQ only its PB results that are not BOTH.
enum class Shape { AMO, AMK, PB_LEQ, PB_ANY };

struct EncoderCase {
    std::string name;
    std::function<void(PBConfigClass&)> configure;
    // Builds the encoder from the configuration the test has just adjusted with configure.
    std::function<std::unique_ptr<Encoder>(std::shared_ptr<PBConfigClass>&)> make;
    Shape shape;
};

template <typename E>
std::function<std::unique_ptr<Encoder>(std::shared_ptr<PBConfigClass>&)> maker() {
    // Returned as a factory so kCases can hold one encoder type per row and build it after
    // configure has run.
    return [](std::shared_ptr<PBConfigClass>& config) { return std::make_unique<E>(config); };
}

void noChange(PBConfigClass&) {}

// Lets GoogleTest print a case by its name.
std::ostream& operator<<(std::ostream& out, const EncoderCase& c) { return out << c.name; }

// Cardinality shapes the pre-encoder hands over, built directly.
SimplePBConstraint cardinality(std::mt19937& rng, bool amo) {
    // Three to seven literals, each negated with chance one half, bounded LEQ or BOTH at random.
    const int n = std::uniform_int_distribution<int>(3, 7)(rng);
    auto terms = pbsem::unitTerms(n);
    for (auto& t : terms)
        if (rng() % 2) t.lit = -t.lit;
    const bool both = rng() % 2;
    const PBTYPE type = amo ? PBTYPE::AMO : PBTYPE::AMK;
    if (amo) {
        return both ? SimplePBConstraint(n, 1, type, terms, PBEnc::BOTH, 1, 1)
                    : SimplePBConstraint(n, 1, type, terms, PBEnc::LEQ, 1);
    }
    // LEQ draws k from 2 to n − 2, which needs n of at least 4, so smaller draws are redone. For
    // example, n = 5 gives k in 2..3, and BOTH gives 2 ≤ geq ≤ leq ≤ 4.
    if (n < 4) return cardinality(rng, amo);
    if (both) {
        const int geq = std::uniform_int_distribution<int>(2, n - 1)(rng);
        const int leq = std::uniform_int_distribution<int>(geq, n - 1)(rng);
        return SimplePBConstraint(n, 1, type, terms, PBEnc::BOTH, leq, geq);
    }
    const int k = std::uniform_int_distribution<int>(2, n - 2)(rng);
    return SimplePBConstraint(n, 1, type, terms, PBEnc::LEQ, k);
}

class EncoderSemantics : public ::testing::TestWithParam<EncoderCase> {};

TEST_P(EncoderSemantics, ClausesAdmitExactlyTheSolutions) {
    const EncoderCase& param = GetParam();
    auto config = std::make_shared<PBConfigClass>();
    param.configure(*config);
    auto encoder = param.make(config);
    std::mt19937 rng(12345);
    const int variables = 6;
    int checked = 0;
    // Skipped attempts do not count; the loop stops after 60 checked constraints or 4000 attempts.
    for (int attempt = 0; attempt < 4000 && checked < 60; ++attempt) {
        // Variable 7 lies just above the six inputs, so it is checked along with them.
        const int conditional = variables + 1;
        // One attempt in three is conditional, its sign alternating with the attempt's parity.
        const bool withConditional = attempt % 3 == 1;
        pbsem::Clauses clauses;
        VectorClauseDatabase db(config, &clauses);
        db.addConditional(99);  // an outer conditional that must survive untouched
        std::unique_ptr<PBEnc::PBConstraint> original;
        std::unique_ptr<SimplePBConstraint> simple;
        if (param.shape == Shape::AMO || param.shape == Shape::AMK) {
            simple = std::make_unique<SimplePBConstraint>(cardinality(rng, param.shape == Shape::AMO));
            // original keeps the constraint's meaning for holds. Its conditionals are cleared so
            // only the one added below applies, to both copies.
            original = std::make_unique<PBEnc::PBConstraint>(*simple);
            original->clearConditionals();
        } else {
            original = std::make_unique<PBEnc::PBConstraint>(pbsem::randomConstraint(rng, variables, 7));
        }
        if (withConditional) original->addConditional(attempt % 2 ? conditional : -conditional);
        if (!simple) {
            // The pre-encoder's result decides whether this attempt fits the case's shape. It
            // writes to the same db, so anything it adds is checked with the encoder's clauses.
            PreEncoder pre(config, nullptr);
            simple = std::make_unique<SimplePBConstraint>(pre.preEncodePBConstraint(*original, db));
            const bool wanted = simple->getType() == PBTYPE::PB ||
                                (param.shape == Shape::PB_ANY && simple->getType() == PBTYPE::AMK);
            if (!wanted || (param.shape == Shape::PB_LEQ && simple->getComparator() == PBEnc::BOTH))
                continue;
        } else if (withConditional) {
            simple->addConditional(original->getConditionals().front());
        }
        // Auxiliaries from 100 never collide with inputs 1 to 6, conditional 7 or the outer 99.
        AuxVarManager aux(100);
        encoder->encode(*simple, db, aux);
        // Encoding must leave the database's conditionals exactly as {99}.
        ASSERT_EQ(db.getConditionals(), std::vector<int>{99}) << pbsem::describe(*original);
        // The outer conditional 99 is assumed true: drop its literal -99.
        for (auto& clause : clauses) {
            auto outer = std::find(clause.begin(), clause.end(), -99);
            ASSERT_NE(outer, clause.end()) << pbsem::describe(*original);
            clause.erase(outer);
        }
        // Every assignment of variables 1 to 7 must extend to a model of the clauses exactly when
        // the original holds; an empty string means no mismatch was found.
        const std::string failure = pbsem::checkExact(
            clauses, conditional, [&](uint32_t a) { return pbsem::holds(*original, a); });
        ASSERT_EQ(failure, "") << param.name << ": " << pbsem::describe(*original);
        ++checked;
    }
    // At least 20 attempts must fit the shape, so a case cannot pass by skipping them all.
    EXPECT_GE(checked, 20);
}

// Each encoder runs once per configuration variant; configure changes only the fields that variant
// tests.
const EncoderCase kCases[] = {
    {"naive", noChange, maker<Naive_amo_encoder>(), Shape::AMO},
    {"nested", noChange, maker<AMO_Encoder>(), Shape::AMO},
    {"sequential", noChange, maker<BDD_Seq_Amo>(), Shape::AMO},
    {"binary", noChange, maker<Binary_AMO_Encoder>(), Shape::AMO},
    {"bimander_half", noChange, maker<Bimander_amo_encoding>(), Shape::AMO},
    {"bimander_sqrt", [](PBConfigClass& c) { c.bimander_group_mode = 1; },
     maker<Bimander_amo_encoding>(), Shape::AMO},
    {"bimander_fixed", [](PBConfigClass& c) { c.bimander_group_mode = 2; },
     maker<Bimander_amo_encoding>(), Shape::AMO},
    {"commander", noChange, maker<commander_encoding>(), Shape::AMO},
    {"commander_pairs", [](PBConfigClass& c) { c.commander_group_size = 2; },
     maker<commander_encoding>(), Shape::AMO},
    {"kproduct", noChange, maker<k_Product>(), Shape::AMO},
    {"kproduct_split", [](PBConfigClass& c) { c.k_product_min_split_size = 0; },
     maker<k_Product>(), Shape::AMO},
    {"kproduct_3d", [](PBConfigClass& c) { c.k_product_k = 3; c.k_product_min_split_size = 3; },
     maker<k_Product>(), Shape::AMO},
    {"adder_amo", noChange, maker<AdderEncoding>(), Shape::AMO},
    {"card", noChange, maker<CardEncoding>(), Shape::AMK},
    {"bdd_amk", noChange, maker<BDD_Encoder>(), Shape::AMK},
    {"adder_amk", noChange, maker<AdderEncoding>(), Shape::AMK},
    {"adder", noChange, maker<AdderEncoding>(), Shape::PB_ANY},
    {"bdd", noChange, maker<BDD_Encoder>(), Shape::PB_ANY},
    {"bdd_no_reuse", [](PBConfigClass& c) { c.bdd_reuse_nodes = false; }, maker<BDD_Encoder>(),
     Shape::PB_ANY},
    {"bdd_recursive", [](PBConfigClass& c) { c.use_recursive_bdd = true; }, maker<BDD_Encoder>(),
     Shape::PB_ANY},
    {"binary_merge", noChange, maker<BinaryMerge>(), Shape::PB_LEQ},
    {"binary_merge_totalizer", [](PBConfigClass& c) { c.binary_merge_use_totalizer = true; },
     maker<BinaryMerge>(), Shape::PB_LEQ},
    {"binary_merge_split", [](PBConfigClass& c) { c.binary_merge_split_literal = true; },
     maker<BinaryMerge>(), Shape::PB_LEQ},
    {"binary_merge_split_all",
     [](PBConfigClass& c) {
         c.binary_merge_split_literal = true;
         c.binary_merge_prefer_non_power_of_two = false;
     },
     maker<BinaryMerge>(), Shape::PB_LEQ},
};

// Test names come from the case names, which must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(AllEncoders, EncoderSemantics, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<EncoderCase>& info) {
                             return info.param.name;
                         });

}  // namespace
