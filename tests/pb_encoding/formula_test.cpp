// Formula nodes: codes, the formula cache, negation, builders and printers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "pb_encoding/counting_clause_database.hpp"
#include "pb_encoding/formula_builders.hpp"
#include "pb_encoding/formula_class.hpp"
#include "support/child_process.hpp"
#include "support/pb_test_kit.hpp"

using pbtest::stdoutOf;

namespace {

using F = std::shared_ptr<FormulaClass>;

// Per the expectations below, literal l gets code 4·|l|+2, plus 1 when l is negative: lit(2) is
// 10, lit(3) is 14 and lit(-5) is 23. Negation toggles bit 0.
F lit(int l) { return FormulaClass::newLiteral(l); }

// Only the side effect of building the counting database is used. The tests here rely on it making
// this config the one FormulaClass consults, so use_formula_cache takes effect for later
// constructions; the database itself is discarded when the call returns.
void useConfig(bool cache) {
    auto config = std::make_shared<PBConfigClass>();
    config->use_formula_cache = cache;
    CountingClauseDatabase installs(config);
}

}  // namespace

TEST(FormulaClassTest, CodesFromLoadTime) {
    // Runs in a child process, so the node counter and the constants hold their load-time values
    // whatever other tests have built.
    pbtest::expectInChild(
        [] {
            pbtest::Checks check;
            check.expect(_true_->data == 0 && _false_->data == 1 && _undef_->data == 4, "constant codes");
            useConfig(false);
            const F x = lit(3), y = lit(-5);
            check.expect(y->data == 23 && y->flags == FormulaClass::LITERAL, "literal code");
            check.expect((~y)->data == 22, "negated literal code");
            // Node codes are four times the counter value drawn. The counter starts at 3 here, so
            // the AND gets 12, the ITE 16 and the equivalence 20. Negating the equivalence only
            // sets bit 0 (giving 21), so the counter ends at 6.
            check.expect(FormulaClass::newAND(x, y)->data == 12, "first node 12");
            check.expect(FormulaClass::newITE(x, y, x)->data == 16, "second node 16");
            check.expect((~FormulaClass::newEquiv(x, y))->data == 21, "negation draws no id");
            check.expect(FormulaClass::id == 6, "counter advanced by three");
            return check.ok;
        },
        true);
}

TEST(FormulaClassTest, RawConstructorWithoutAnyDatabaseTreatsCacheAsOff) {
    pbtest::expectInChild(
        [] {
            // Dropping the config and emptying the cache change process-wide state, hence the
            // child process. With no config, the constructors build fresh nodes, and negation
            // still only toggles bit 0.
            FormulaClass::config.reset();
            FormulaClass::formula_cache.clear();
            const F x = lit(1), y = lit(2);
            const F a = FormulaClass::newAND(x, y);
            const F b = FormulaClass::newAND(x, y);
            const F n = ~a;
            return a != b && a->data != b->data && n->data == (a->data ^ 1u) && FormulaClass::formula_cache.empty();
        },
        false);
}

TEST(FormulaClassTest, NodeCounterFailsBeforeCodesWrap) {
    pbtest::expectInChild(
        [] {
            useConfig(false);
            // With the counter at 2^30−1, the next node's code is 4·(2^30−1) = 0xFFFFFFFC, the
            // largest that fits in 32 bits. One more node would need 4·2^30, so the second newAND
            // must throw before any code wraps.
            FormulaClass::id = (1 << 30) - 1;
            const F x = lit(1), y = lit(2);
            const F last = FormulaClass::newAND(x, y);
            try {
                FormulaClass::newAND(y, x);
            } catch (const std::runtime_error&) {
                return last->data == 0xFFFFFFFCu;
            }
            return false;
        },
        false);
}

// An argument whose last owner is the constructors' scratch list survives
// the construction that replaces that list.
TEST(FormulaClassTest, ArgumentOwnedOnlyByScratchList) {
    useConfig(false);
    // lit(1) and lit(2) are temporaries, so once this returns, the scratch list nodes (holding the
    // last construction's arguments) is the only owner of lit(1).
    const F inner = FormulaClass::newAND(lit(1), lit(2));
    const uint32_t firstCode = FormulaClass::nodes[0]->data;
    // Passing nodes[0] into a construction that overwrites nodes is the case under test. The child
    // must still carry lit(1)'s code, and nodes then holds outer's two arguments.
    const F outer = FormulaClass::newAND(FormulaClass::nodes[0], inner);
    EXPECT_EQ(outer->children[0]->data, firstCode);
    EXPECT_EQ(FormulaClass::nodes.size(), 2u);
    EXPECT_EQ(FormulaClass::nodes[1], inner);
}

TEST(FormulaClassTest, LiteralNodesRejectUnrepresentableLiterals) {
    EXPECT_THROW(lit(0), std::invalid_argument);
    EXPECT_THROW(lit(1 << 30), std::invalid_argument);
    EXPECT_THROW(lit(-(1 << 30)), std::invalid_argument);
    // The largest accepted literal, 2^30−1, gives 4·(2^30−1)+2 = 0xFFFFFFFE. The literals 0 and
    // ±2^30 have no code and are rejected.
    EXPECT_EQ(lit((1 << 30) - 1)->data, 0xFFFFFFFEu);
}

TEST(FormulaClassTest, CacheSharesEqualConstructions) {
    const F x = lit(1), y = lit(2);
    useConfig(true);
    const int32_t before = FormulaClass::id;
    const F a = FormulaClass::newAND(x, y);
    // With the cache on, an equal construction returns the cached node, so the counter advances
    // only once for both calls.
    EXPECT_EQ(FormulaClass::newAND(x, y), a);
    EXPECT_EQ(FormulaClass::id, before + 1);
    EXPECT_EQ(~a, ~a);
    EXPECT_EQ((~a)->data, a->data ^ 1u);
    EXPECT_NE(FormulaClass::newEquiv(x, y), a);  // same key, other kind
    EXPECT_EQ(FormulaClass::newMonotonic_ITE(x, y, x), FormulaClass::newMonotonic_ITE(x, y, x));
    EXPECT_NE(FormulaClass::newMonotonic_ITE(x, y, x), FormulaClass::newITE(x, y, x));

    useConfig(false);
    const F b = FormulaClass::newAND(x, y);
    const F c = FormulaClass::newAND(x, y);
    EXPECT_NE(b->data, c->data);
    // With the cache off, every negation builds a new node, yet two negations restore the original
    // code.
    EXPECT_NE(~b, ~b);
    EXPECT_EQ((~~b)->data, b->data);

    // The constants negate to one another, and _undef_ negates to itself.
    EXPECT_EQ(~_true_, _false_);
    EXPECT_EQ(~_false_, _true_);
    EXPECT_EQ(~_undef_, _undef_);
}

TEST(FormulaBuildersTest, ConjunctionRules) {
    useConfig(false);
    const F x = lit(2), y = lit(3), z = lit(4);
    // AND simplifies before building: a complementary pair gives _false_, a repeat collapses,
    // _true_ drops out and _false_ absorbs everything.
    EXPECT_EQ(AND(x, ~x), _false_);
    EXPECT_EQ(AND(x, x), x);
    EXPECT_EQ(AND(_true_, x), x);
    EXPECT_EQ(AND(x, _false_), _false_);
    const F both = AND(x, y);  // codes 10 and 14
    EXPECT_EQ(both->flags, FormulaClass::AND_NODE);
    // Here the children are stored as 14 then 10, the reverse of the argument order.
    EXPECT_EQ(both->children[0]->data, 14u);
    EXPECT_EQ(both->children[1]->data, 10u);

    std::vector<F> v{_true_, x, _true_};
    // The list form edits its argument in place. Both _true_ entries are removed, leaving just x,
    // which is returned directly; an empty list yields _true_.
    EXPECT_EQ(AND(v), x);
    EXPECT_EQ(v.size(), 1u);
    std::vector<F> withFalse{x, _false_, y};
    EXPECT_EQ(AND(withFalse), _false_);
    std::vector<F> empty;
    EXPECT_EQ(AND(empty), _true_);

    // The list conjunction is shared through the cache even with it off.
    std::vector<F> first{z, x, y};
    std::vector<F> second{y, z, x};
    // The list form sorts its argument by ascending code in place. So {z,x,y} and {y,z,x} both
    // become 10, 14, 18 and give one shared node.
    const F a = AND(first);
    EXPECT_EQ(AND(second), a);
    ASSERT_EQ(a->children.size(), 3u);
    EXPECT_EQ(a->children[0]->data, 10u);
    EXPECT_EQ(a->children[1]->data, 14u);
    EXPECT_EQ(a->children[2]->data, 18u);
    EXPECT_EQ(second[0]->data, 10u);
}

TEST(FormulaBuildersTest, XorIteAndAdders) {
    useConfig(false);
    const F x = lit(2), y = lit(3), c = lit(7);
    // XOR reduces a complementary pair to _true_ and a repeat to _false_, and drops a _false_
    // argument.
    EXPECT_EQ(XOR(x, ~x), _true_);
    EXPECT_EQ(XOR(_false_, x), x);
    EXPECT_EQ(XOR(x, x), _false_);
    // XOR(x, y) is stored as an equivalence of x with ~y, codes 10 and 15. XOR(~x, y) moves the
    // negation off x, giving 10 and 14.
    const F e = XOR(x, y);
    EXPECT_EQ(e->flags, FormulaClass::EQUIV_NODE);
    EXPECT_EQ(e->children[0]->data, 10u);
    EXPECT_EQ(e->children[1]->data, 15u);
    EXPECT_EQ(XOR(~x, y)->children[1]->data, 14u);

    // An ITE whose branches are complements reduces to the same equivalence that XOR(c, ~x)
    // builds, with the same polarity and children.
    const F viaIte = ITE(c, x, ~x);
    const F viaXor = XOR(c, ~x);
    EXPECT_EQ(viaIte->flags, FormulaClass::EQUIV_NODE);
    EXPECT_EQ(viaIte->data & 1u, viaXor->data & 1u);
    EXPECT_EQ(viaIte->children[0]->data, viaXor->children[0]->data);
    EXPECT_EQ(viaIte->children[1]->data, viaXor->children[1]->data);
    EXPECT_EQ(ITE(_true_, x, y), x);
    EXPECT_EQ(ITE(_false_, x, y), y);
    // With _true_ as the then-branch the ITE is an OR, stored as a negated AND node.
    const F orLike = ITE(c, _true_, y);
    EXPECT_TRUE(orLike->isNegated());
    EXPECT_EQ(orLike->flags, FormulaClass::AND_NODE);

    const F el = lit(-3);  // code 15
    const F ite = ITE(c, lit(5), el);  // then-branch code 22, else-branch 15
    // The negated else-branch 15 is normalised: both branches are flipped (22→23 and 15→14), and
    // the node itself is negated, so ITE(c,a,b) = ~ITE(c,~a,~b) keeps the meaning.
    EXPECT_TRUE(ite->isNegated());
    EXPECT_EQ(ite->flags, FormulaClass::ITE_NODE);
    EXPECT_EQ(ite->children[0]->data, c->data);
    EXPECT_EQ(ite->children[1]->data, 23u);
    EXPECT_EQ(ite->children[2]->data, 14u);
    const F swapped = ITE(c, el, lit(5));
    // With the branches the other way round, the stored condition is ~c.
    EXPECT_EQ(swapped->children[0]->data, c->data ^ 1u);

    // Monotonic_ITE keeps its negated then-branch el as given, and Pure_ITE builds an ITE node
    // even for equal branches.
    const F m = Monotonic_ITE(c, el, x);
    EXPECT_EQ(m->flags, FormulaClass::MONOTONIC_ITE_NODE);
    EXPECT_EQ(m->children[1]->data, el->data);
    EXPECT_EQ(Pure_ITE(c, x, x)->flags, FormulaClass::ITE_NODE);

    // The full-adder sum cancels a repeated pair, so x+x leaves y, and a complementary pair leaves
    // ~y. With _true_ the result is a negated equivalence; three independent inputs give an FA_SUM
    // node.
    EXPECT_EQ(FAs(x, x, y), y);
    EXPECT_EQ(FAs(~x, x, y)->data, y->data ^ 1u);
    const F notXor = FAs(_true_, x, y);
    EXPECT_TRUE(notXor->isNegated());
    EXPECT_EQ(notXor->flags, FormulaClass::EQUIV_NODE);
    EXPECT_EQ(FAs(y, x, c)->flags, FormulaClass::FA_SUM);
    // The carry is a majority: with _false_ it is an AND, a complementary pair leaves the third
    // input, and a repeat leaves the repeated one.
    EXPECT_EQ(FAc(_false_, x, y)->flags, FormulaClass::AND_NODE);
    EXPECT_EQ(FAc(x, ~x, y), y);
    EXPECT_EQ(FAc(x, x, y), x);
    const F carry = FAc(~x, ~y, c);
    EXPECT_EQ(carry->flags, FormulaClass::FA_CARRY);
    EXPECT_EQ(carry->children[2]->data, c->data);
}

TEST(FormulaClassTest, Printers) {
    useConfig(false);
    const F x = lit(3), y = lit(-5), z = lit(6);
    std::vector<F> three{x, y, z};
    const F conj = AND(three);
    EXPECT_EQ(stdoutOf([&] { printFormula(conj); }), "( 3 & -5 )");
    EXPECT_EQ(stdoutOf([&] { printFormula(y); }), "-5");
    EXPECT_EQ(stdoutOf([&] { printFormula(~y); }), "5");
    EXPECT_EQ(stdoutOf([&] { printFormula(FormulaClass::newFAs(x, y, z)); }), "CANNOT PRINT NODE");
    EXPECT_EQ(stdoutOf([&] { printFormula(FormulaClass::newITE(_true_, _false_, _undef_)); }),
              "( if True then False else _undef_ )");
    EXPECT_EQ(stdoutOf([&] { printFormula(FormulaClass::newMonotonic_ITE(x, FormulaClass::newEquiv(x, y), z)); }),
              "( if (Mono) 3 then ( 3 = -5 ) else 6 )");
    // printFormulaBits writes bits least significant first, so _false_ (data 1) shows its 1 first,
    // and all 32 flag bits are zero.
    const std::string zeros(32, '0');
    EXPECT_EQ(stdoutOf([&] { printFormulaBits(_false_); }),
              "c flags\nc " + zeros + "\nc data\nc 1" + std::string(31, '0') + "\n");
}
