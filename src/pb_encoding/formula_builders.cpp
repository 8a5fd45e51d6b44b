/*
 * Builds formula nodes in a canonical form, so that equal formulas tend to reach the same raw
 * constructor call. Each builder first folds constants and operands that are equal (same code) or
 * complementary (codes that differ only in bit 0). It then orders the operands by code and moves
 * negations outward before calling a raw FormulaClass constructor. The list form of AND searches
 * the shared formula cache itself, and Pure_ITE skips all of these steps.
 */
#include "pb_encoding/formula_builders.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace {

using F = std::shared_ptr<FormulaClass>;

bool same(const F& a, const F& b) { return a->data == b->data; }
// Complementary nodes differ only in bit 0 of their code; _true_ (0) and _false_ (1) form one such
// pair.
bool complementary(const F& a, const F& b) { return a->data == (b->data ^ 1u); }
bool isTrue(const F& f) { return f->data == _true_->data; }
bool isFalse(const F& f) { return f->data == _false_->data; }
bool negBit(const F& f) { return (f->data & 1u) != 0; }
// Applying ~ to a node whose bit 0 is set yields its positive form.
F positive(const F& f) { return negBit(f) ? ~f : f; }
bool byCode(const F& a, const F& b) { return a->data < b->data; }

// Rules 1 to 7 shared by ITE and Monotonic_ITE; null when none applies.
F simplifyIte(const F& c, const F& t, const F& e) {
    if (isFalse(c)) return e;
    if (isTrue(c) || same(t, e)) return t;
    // c ? ~e : e is the same as c XOR e.
    if (complementary(t, e)) return XOR(c, e);
    if (isFalse(t) || complementary(t, c)) return AND(~c, e);
    // c ? true : e is c OR e, written as NOT(~c AND ~e). The rules below use the same rewriting.
    if (isTrue(t) || same(t, c)) return ~AND(~c, ~e);
    if (isFalse(e) || same(e, c)) return AND(c, t);
    if (isTrue(e) || complementary(e, c)) return ~AND(~(~c), ~t);
    return nullptr;
}

}  // namespace

std::shared_ptr<FormulaClass> AND(const F& a, const F& b) {
    if (isFalse(a) || isFalse(b)) return _false_;
    if (isTrue(a)) return b;
    if (isTrue(b)) return a;
    if (same(a, b)) return a;
    if (complementary(a, b)) return _false_;
    // The larger code goes first, so AND(x, y) and AND(y, x) call the constructor with the same
    // arguments. For example, codes 8 and 12 give newAND(12-node, 8-node).
    if (b->data < a->data) return FormulaClass::newAND(a, b);
    return FormulaClass::newAND(b, a);
}

std::shared_ptr<FormulaClass> AND(std::vector<F>& v) {
    if (v.empty()) return _true_;
    for (std::size_t i = 0; i < v.size();) {
        if (isFalse(v[i])) return _false_;
        // A true element is replaced by the last one. Order does not matter here because the list
        // is sorted below.
        if (isTrue(v[i])) {
            v[i] = v.back();
            v.pop_back();
        } else {
            ++i;
        }
    }
    if (v.empty()) return _true_;
    if (v.size() == 1) return v[0];
    if (v.size() == 2) return AND(v[0], v[1]);

    std::stable_sort(v.begin(), v.end(), byCode);
    // The key combines the two smallest codes and is then multiplied by every further code. Lists
    // with equal keys only share a bucket, because the children are compared.
    uint64_t key = ((static_cast<uint64_t>(v[0]->data) << 32) ^ v[1]->data);
    for (std::size_t i = 2; i < v.size(); ++i) key *= v[i]->data;

    auto& bucket = FormulaClass::formula_cache[key];
    for (const F& node : bucket) {
        if (!(node->flags & FormulaClass::AND_NODE) || node->children.size() != v.size()) continue;
        bool equal = true;
        for (std::size_t i = 0; i < v.size() && equal; ++i) equal = same(node->children[i], v[i]);
        if (equal) return node;
    }
    // The new node keeps the list in ascending code order, unlike the descending pair of the
    // binary AND.
    F node = std::make_shared<FormulaClass>(FormulaClass::AND_NODE, FormulaClass::drawCode(), v);
    bucket.push_back(node);
    return node;
}

std::shared_ptr<FormulaClass> XOR(F a, F b) {
    if (isFalse(a)) return b;
    if (isTrue(a)) return ~b;
    if (isFalse(b)) return a;
    if (isTrue(b)) return ~a;
    if (same(a, b)) return _false_;
    if (complementary(a, b)) return _true_;
    const F& x = a->data < b->data ? a : b;
    const F& y = a->data < b->data ? b : a;
    // XOR is stored as an equivalence, with p as the operand of smaller code. ~p XOR q is (p = q),
    // while p XOR q and ~p XOR ~q are both (p = ~q).
    if (negBit(x) != negBit(y)) return FormulaClass::newEquiv(positive(x), positive(y));
    return FormulaClass::newEquiv(positive(x), ~positive(y));
}

std::shared_ptr<FormulaClass> ITE(F c, F t, F e) {
    if (F simple = simplifyIte(c, t, e)) return simple;
    // The branch with the larger code becomes the then-branch, and swapping the branches requires
    // negating the condition.
    if (t->data < e->data) {
        std::swap(t, e);
        c = ~c;
    }
    // ITE(c, t, e) = ~ITE(c, ~t, ~e), so the else-branch of the stored node never has its negation
    // bit set.
    if (!negBit(e)) return FormulaClass::newITE(c, t, e);
    return ~FormulaClass::newITE(c, ~t, ~e);
}

std::shared_ptr<FormulaClass> Pure_ITE(F c, F t, F e) { return FormulaClass::newITE(c, t, e); }

std::shared_ptr<FormulaClass> Monotonic_ITE(F c, F t, F e) {
    if (F simple = simplifyIte(c, t, e)) return simple;
    // Only the shared rules apply here; operands are neither reordered nor have negations moved.
    return FormulaClass::newMonotonic_ITE(c, t, e);
}

std::shared_ptr<FormulaClass> FAs(F a, F b, F c) {
    // The sum is a XOR b XOR c, so the operands' negations collect into one parity bit. A _false_
    // operand therefore becomes _true_ with the parity flipped.
    const int parity = (negBit(a) ? 1 : 0) ^ (negBit(b) ? 1 : 0) ^ (negBit(c) ? 1 : 0);
    a = positive(a);
    b = positive(b);
    c = positive(c);
    auto withParity = [parity](const F& f) { return parity == 1 ? f : ~f; };
    // With one operand true, the sum is ~(b XOR c) before parity, and parity 1 cancels that
    // negation. For example, FAs(_false_, b, c) gives XOR(b, c).
    if (isTrue(a)) return withParity(XOR(b, c));
    if (isTrue(b)) return withParity(XOR(a, c));
    if (isTrue(c)) return withParity(XOR(a, b));
    auto oddOne = [parity](const F& f) { return parity == 0 ? f : ~f; };
    // Two equal operands cancel each other, leaving the third.
    if (same(b, a)) return oddOne(c);
    if (same(c, a)) return oddOne(b);
    if (same(b, c)) return oddOne(a);
    std::array<F, 3> sorted{a, b, c};
    std::stable_sort(sorted.begin(), sorted.end(), byCode);
    F node = FormulaClass::newFAs(sorted[0], sorted[1], sorted[2]);
    return parity == 0 ? node : ~node;
}

std::shared_ptr<FormulaClass> FAc(F a, F b, F c) {
    if (isFalse(a)) return AND(b, c);
    if (isTrue(a)) return ~AND(~b, ~c);
    if (isFalse(b)) return AND(a, c);
    if (isTrue(b)) return ~AND(~a, ~c);
    if (isFalse(c)) return AND(a, b);
    if (isTrue(c)) return ~AND(~a, ~b);
    // The carry is the majority: two equal operands decide it, and two complementary operands
    // leave it to the third.
    if (same(b, a)) return a;
    if (same(c, a)) return c;
    if (same(b, c)) return b;
    if (complementary(a, b)) return c;
    if (complementary(a, c)) return b;
    if (complementary(b, c)) return a;
    std::array<F, 3> sorted{a, b, c};
    std::stable_sort(sorted.begin(), sorted.end(), byCode);
    // Majority is self-dual, maj(~x, ~y, ~z) = ~maj(x, y, z), so the stored node's largest-code
    // operand is positive.
    if (!negBit(sorted[2])) return FormulaClass::newFAc(sorted[0], sorted[1], sorted[2]);
    return ~FormulaClass::newFAc(~sorted[0], ~sorted[1], ~sorted[2]);
}
