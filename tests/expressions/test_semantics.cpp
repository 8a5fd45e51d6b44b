// For random expressions, the CNF of every conversion is satisfiable with
// the units of an assignment exactly when evaluate makes the expression true.
#include <gtest/gtest.h>

#include "expression_kit.hpp"
#include "expressions/auxiliary_variables.hpp"
#include "expressions/cnf_conversion.hpp"
#include "expressions/cnf_plus.hpp"
#include "expressions/full_cnf.hpp"
#include "expressions/implication_removal.hpp"
#include "expressions/nnf_plus.hpp"
#include "test_support.hpp"

namespace {

// One conversion under test: name becomes the test name suffix, seeds is how many random
// expressions it gets, and convert receives the expression and a fresh generator.
struct Pipeline {
    const char* name;
    uint32_t seeds;
    std::function<BooleanExpression(const BooleanExpression&, NewAuxFn)> convert;
};

class ExprCnfSemantics : public ::testing::TestWithParam<Pipeline> {};

}  // namespace

TEST_P(ExprCnfSemantics, AgreesWithEvaluateOnRandomExpressions) {
    const Pipeline& pipeline = GetParam();
    expression_kit::GeneratorOptions options;
    options.xor_ = false;  // no conversion to clauses accepts XOR
    // Each seed builds the same expression on every run, and a failing seed is printed.
    for (uint32_t seed = 0; seed < pipeline.seeds; ++seed) {
        expression_kit::RandomExpressions random(seed, options);
        const BooleanExpression e = random.boolean();
        // A new generator per expression, so auxiliaries are named from t0 each time.
        NamedAuxiliaries aux;
        const BooleanExpression cnf = pipeline.convert(e, aux.fn());
        ASSERT_EQ(expression_kit::cnfAgreesWithEvaluate(e, cnf, random.names()), "") << "seed " << seed;
    }
}

// Each instance is named by Pipeline::name, for example
// ExprConversions/ExprCnfSemantics.AgreesWithEvaluateOnRandomExpressions/modref.
INSTANTIATE_TEST_SUITE_P(
    ExprConversions, ExprCnfSemantics,
    ::testing::Values(
        Pipeline{"modref", 400, [](const BooleanExpression& e, NewAuxFn f) { return modref(e, f); }},
        // The default generator's names are unique, which spares some bookkeeping.
        Pipeline{"modrefDefaultNames", 400,
                 [](const BooleanExpression& e, NewAuxFn) { return modref(e, defaultNewAux); }},
        Pipeline{"tseitin", 400,
                 [](const BooleanExpression& e, NewAuxFn f) {
                     // Full chain: implications removed, negations pushed in, CNF+ by Tseitin,
                     // then the last step to clauses with the same generator, so the auxiliaries
                     // of both steps share one counter.
                     return cnfPlusToCnfTseitin(nnfPlusToCnfPlusTseitin(toNnfPlus(removeImplications(e), true), f), f);
                 }},
        Pipeline{"distribution", 100,
                 [](const BooleanExpression& e, NewAuxFn f) {
                     // Same chain with distribution instead of Tseitin for CNF+; only the last
                     // step is given the generator.
                     return cnfPlusToCnfTseitin(nnfPlusToCnfPlus(toNnfPlus(removeImplications(e), true)), f);
                 }}),
    [](const ::testing::TestParamInfo<Pipeline>& info) { return std::string(info.param.name); });
