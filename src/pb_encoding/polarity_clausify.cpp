// Polarity-aware (Plaisted-Greenbaum) clausification of formula nodes.
// Runs on an explicit stack: variables are drawn in pre-order and clauses
// written in the same order as a depth-first walk would write them.
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "pb_encoding/aux_var_manager.hpp"
#include "pb_encoding/clause_database.hpp"
#include "pb_encoding/formula_class.hpp"

namespace {

using F = std::shared_ptr<FormulaClass>;

// A node to clausify: a node of the formula, or its negation (same kind and
// children, the code with bit 0 flipped), which needs no node of its own.
struct Frame {
    const FormulaClass* node;
    uint32_t code;
    int32_t var;
    int32_t step;
    std::size_t base;  // first result of this frame's children in the result stack
};

bool isLiteral(const FormulaClass& f) { return (f.flags & FormulaClass::LITERAL) != 0; }

int32_t literalOf(uint32_t code) {
    const int32_t var = static_cast<int32_t>(code >> 2);
    return (code & 1u) ? -var : var;
}

bool isTrueOrFalse(uint32_t code) { return code == _true_->data || code == _false_->data; }

bool isEncodable(const FormulaClass& f, uint32_t code) {
    if (isTrueOrFalse(code)) return true;
    return (f.flags & (FormulaClass::AND_NODE | FormulaClass::ITE_NODE | FormulaClass::EQUIV_NODE |
                       FormulaClass::MONOTONIC_ITE_NODE)) != 0;
}

// The code of ~f (the undefined constant is its own negation).
uint32_t negatedCode(const FormulaClass& f) { return f.data == _undef_->data ? f.data : (f.data ^ 1u); }

}  // namespace

int ClauseDatabase::polarityClausify(const std::shared_ptr<FormulaClass>& root, AuxVarManager& aux) {
    std::vector<Frame> frames;
    std::vector<int32_t> results;

    // Returns the literal of f (or of ~f) when it is known without work;
    // otherwise opens a frame for it (drawing its variable) and returns 0.
    auto enter = [&](const F& f, bool negate) -> int32_t {
        const uint32_t code = negate ? negatedCode(*f) : f->data;
        if (isLiteral(*f)) return literalOf(code);
        if (const int32_t* known = node_literals.find({code})) return *known;
        // The negated node itself is made only where making it is seen: in
        // the formula cache.
        if (negate && FormulaClass::cacheEnabled()) (void)~f;
        const int32_t var = aux.getVariable();
        if (!isEncodable(*f, code)) throw std::runtime_error("Error cannot encode Formula");
        frames.push_back(Frame{f.get(), code, var, 0, results.size()});
        // The walk waits mostly on memory: start loading the children now.
        for (const F& child : f->children) __builtin_prefetch(child.get());
        return 0;
    };
    auto emit = [&](std::initializer_list<int32_t> lits) {
        clausify_buffer.assign(lits);
        addClause(clausify_buffer);
        clausify_buffer.clear();
    };

    const int32_t immediate = enter(root, false);
    if (immediate != 0) return immediate;

    int32_t finished = 0;
    while (!frames.empty()) {
        Frame& fr = frames.back();
        const FormulaClass& n = *fr.node;
        const uint32_t code = fr.code;
        const bool negated = (code & 1u) != 0;
        const int32_t v = fr.var;
        const int32_t* r = results.data() + fr.base;
        const auto& ch = n.children;
        const int32_t step = fr.step++;
        // The child to clausify next, if any, and whether in negated form.
        const F* need = nullptr;
        bool negateNeed = false;
        auto pos = [&](const F& c) { need = &c; };
        auto neg = [&](const F& c) {
            need = &c;
            negateNeed = true;
        };

        if (isTrueOrFalse(code)) {
            emit({v});
        } else if (n.flags & FormulaClass::AND_NODE) {
            const int32_t k = static_cast<int32_t>(ch.size());
            if (k == 2 && !negated) {
                if (step == 0) {
                    pos(ch[0]);
                } else if (step == 1) {
                    emit({-v, r[0]});
                    pos(ch[1]);
                } else {
                    emit({-v, r[1]});
                }
            } else if (k == 2) {
                if (step == 0) {
                    neg(ch[1]);
                } else if (step == 1) {
                    neg(ch[0]);
                } else {
                    emit({v, r[1], r[0]});
                }
            } else if (!negated) {
                if (step > 0) emit({-v, r[step - 1]});
                if (step < k) pos(ch[step]);
            } else if (step < k) {
                neg(ch[step]);
            } else {
                clausify_buffer.clear();
                clausify_buffer.push_back(v);
                clausify_buffer.insert(clausify_buffer.end(), r, r + k);
                addClause(clausify_buffer);
                clausify_buffer.clear();
            }
        } else if (n.flags & FormulaClass::ITE_NODE) {
            switch (step) {
                case 0: pos(ch[0]); break;
                case 1: neg(ch[0]); break;
                case 2: negated ? neg(ch[1]) : pos(ch[1]); break;
                case 3: negated ? neg(ch[2]) : pos(ch[2]); break;
                default: {
                    const int32_t lc = r[0], lnc = r[1], x = r[2], y = r[3];
                    if (!negated) {
                        emit({-v, lnc, x});
                        emit({-v, lc, y});
                        emit({-v, x, y});
                    } else {
                        emit({v, lnc, x});
                        emit({v, lc, y});
                        emit({x, y, v});
                    }
                }
            }
        } else if (n.flags & FormulaClass::EQUIV_NODE) {
            switch (step) {
                case 0: pos(ch[0]); break;
                case 1: pos(ch[1]); break;
                case 2: neg(ch[0]); break;
                case 3: neg(ch[1]); break;
                default: {
                    const int32_t la = r[0], lb = r[1], lna = r[2], lnb = r[3];
                    if (!negated) {
                        emit({-v, lna, lb});
                        emit({-v, la, lnb});
                    } else {
                        emit({v, lna, lnb});
                        emit({v, la, lb});
                    }
                }
            }
        } else {  // monotonic if-then-else
            if (step < 3) {
                pos(ch[step]);
            } else {
                const int32_t lc = r[0], lt = r[1], le = r[2];
                emit({le, -v});
                emit({lt, -lc, -v});
            }
        }

        if (need) {
            // may reallocate `frames`; `need` points into the node's children
            const int32_t lit = enter(*need, negateNeed);
            if (lit != 0) results.push_back(lit);
            continue;
        }
        // The node is done.
        const int32_t result = negated ? -v : v;
        node_literals.assign({code}, result);
        results.resize(fr.base);
        frames.pop_back();
        if (frames.empty())
            finished = result;
        else
            results.push_back(result);
    }
    return finished;
}
