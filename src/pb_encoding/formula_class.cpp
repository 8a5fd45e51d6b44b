/*
 * Implements formula nodes named by a 32-bit code whose bit 0 marks negation. The constants use
 * codes 0, 1 and 4, and literal v gets 4v+2, plus 1 when negative. Every other node draws 4·id
 * from a global counter. The raw constructors go through rawNode, which reuses a cached node of
 * the same kind and child codes when the shared configuration enables caching; operator~ caches
 * negations the same way. Destruction and printFormula both walk child chains without recursion.
 */
#include "pb_encoding/formula_class.hpp"

#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <string>

#include "pb_encoding/pb_config_class.hpp"

// Load-time shared state of the formula layer, in creation order.
std::shared_ptr<FormulaClass> _false_ = std::make_shared<FormulaClass>(FormulaClass::CONSTANT, 1u);
std::shared_ptr<FormulaClass> _true_ = std::make_shared<FormulaClass>(FormulaClass::CONSTANT, 0u);
std::shared_ptr<FormulaClass> _undef_ = std::make_shared<FormulaClass>(FormulaClass::CONSTANT, 4u);
std::vector<std::shared_ptr<FormulaClass>> FormulaClass::nodes;
std::unordered_map<uint64_t, std::vector<std::shared_ptr<FormulaClass>>> FormulaClass::formula_cache;
int32_t FormulaClass::it = 0;
std::shared_ptr<PBConfigClass> FormulaClass::config;
// Drawn codes start at 12 and are multiples of 4, while literal codes are 2 or 3 mod 4, so the two
// never coincide.
int32_t FormulaClass::id = 3;

namespace {

using F = std::shared_ptr<FormulaClass>;

// Largest id whose code 4 * id (and its negation) still fits 32 bits.
constexpr int32_t kMaxId = (1 << 30) - 1;

uint64_t code(const F& f) { return f->data; }

uint64_t key2(const F& a, const F& b) { return (code(a) << 32) ^ code(b); }

uint64_t key3(const F& a, const F& b, const F& c) {
    const uint64_t d0 = code(a), d1 = code(b), d2 = code(c);
    // Mixes three codes into one key. A collision only lengthens a bucket, because lookup compares
    // child codes.
    return ((d0 * d1) << 2) ^ ((d0 ^ d1 ^ d2) & 3u) ^ ((d1 & d2) << 16) ^ ((d0 ^ d2) << 32);
}

F lookup(uint64_t key, uint32_t kind, std::initializer_list<const F*> args) {
    auto entry = FormulaClass::formula_cache.find(key);
    if (entry == FormulaClass::formula_cache.end()) return nullptr;
    for (const F& node : entry->second) {
        // A match needs a shared kind bit and the same codes in the first children, in order.
        if ((node->flags & kind) == 0 || node->children.size() < args.size()) continue;
        bool same = true;
        std::size_t i = 0;
        for (const F* arg : args) {
            if (node->children[i++]->data != (*arg)->data) {
                same = false;
                break;
            }
        }
        if (same) return node;
    }
    return nullptr;
}

F rawNode(uint64_t key, uint32_t kind, std::initializer_list<const F*> args) {
    // With caching off, every call makes a new node, so equal formulas may get distinct codes.
    const bool cached = FormulaClass::cacheEnabled();
    if (cached) {
        if (F found = lookup(key, kind, args)) return found;
    }
    std::vector<F> children;
    children.reserve(args.size());
    for (const F* arg : args) children.push_back(*arg);
    const uint32_t data = FormulaClass::drawCode();
    F node = std::make_shared<FormulaClass>(kind, data, std::move(children));
    // The scratch list lets go of the previous children only now that the
    // node owns its own (an argument may have been owned by the list alone).
    FormulaClass::nodes.assign(node->children.begin(), node->children.end());
    if (cached) FormulaClass::formula_cache[key].push_back(node);
    return node;
}

}  // namespace

// Frees child chains without recursion. If the local handle is a child's only owner, that child's
// children move onto the pending list, so its own destructor finds none. A shared child just loses
// one reference.
FormulaClass::~FormulaClass() {
    if (children.empty()) return;
    std::vector<std::shared_ptr<FormulaClass>> pending = std::move(children);
    children.clear();
    while (!pending.empty()) {
        std::shared_ptr<FormulaClass> node = std::move(pending.back());
        pending.pop_back();
        if (node && node.use_count() == 1 && !node->children.empty()) {
            for (auto& child : node->children) pending.push_back(std::move(child));
            node->children.clear();
        }
    }
}

uint32_t FormulaClass::drawCode() {
    // Throws before a code could pass kMaxId, and the counter is not advanced on failure.
    if (id < 0 || id > kMaxId) throw std::runtime_error("Formula node counter exhausted: node codes would wrap");
    const uint32_t data = 4u * static_cast<uint32_t>(id);
    ++id;
    return data;
}

bool FormulaClass::cacheEnabled() { return config && config->use_formula_cache; }

std::shared_ptr<FormulaClass> FormulaClass::newLiteral(int32_t lit) {
    if (lit == 0) throw std::invalid_argument("Formula literal must not be 0");
    // The absolute value is taken in 64 bits, so INT32_MIN does not overflow.
    const int64_t var = std::llabs(static_cast<int64_t>(lit));
    if (var >= (int64_t(1) << 30))
        throw std::invalid_argument("Formula literal out of range: " + std::to_string(lit));
    // Literal 5 gives code 22 and literal -5 gives 23, so the two are complements.
    const uint32_t data = 4u * static_cast<uint32_t>(var) + 2u + (lit < 0 ? 1u : 0u);
    // Literal nodes are neither cached nor numbered by the counter, so they compare by code.
    return std::make_shared<FormulaClass>(LITERAL, data);
}

std::shared_ptr<FormulaClass> FormulaClass::newAND(const F& a, const F& b) {
    return rawNode(key2(a, b), AND_NODE, {&a, &b});
}

std::shared_ptr<FormulaClass> FormulaClass::newEquiv(const F& a, const F& b) {
    return rawNode(key2(a, b), EQUIV_NODE, {&a, &b});
}

std::shared_ptr<FormulaClass> FormulaClass::newITE(const F& c, const F& t, const F& e) {
    return rawNode(key3(c, t, e), ITE_NODE, {&c, &t, &e});
}

std::shared_ptr<FormulaClass> FormulaClass::newFAs(const F& a, const F& b, const F& c) {
    return rawNode(key3(a, b, c), FA_SUM, {&a, &b, &c});
}

std::shared_ptr<FormulaClass> FormulaClass::newFAc(const F& a, const F& b, const F& c) {
    return rawNode(key3(a, b, c), FA_CARRY, {&a, &b, &c});
}

std::shared_ptr<FormulaClass> FormulaClass::newMonotonic_ITE(const F& c, const F& t, const F& e) {
    // Offset by one from the ITE key of the same arguments, so the two kinds fall in different
    // buckets.
    return rawNode(key3(c, t, e) + 1u, MONOTONIC_ITE_NODE, {&c, &t, &e});
}

std::shared_ptr<FormulaClass> operator~(const std::shared_ptr<FormulaClass>& f) {
    const uint32_t d = f->data;
    // The constants map to each other without allocation, and _undef_ is its own negation.
    if (d == _true_->data) return _false_;
    if (d == _false_->data) return _true_;
    if (d == _undef_->data) return _undef_;
    const bool cached = FormulaClass::cacheEnabled();
    // A negation is filed under the operand's code shifted into the high half, and the bucket is
    // searched for the complement's code.
    const uint64_t key = static_cast<uint64_t>(d) << 32;
    if (cached) {
        auto entry = FormulaClass::formula_cache.find(key);
        if (entry != FormulaClass::formula_cache.end())
            for (const F& node : entry->second)
                if (node->data == (d ^ 1u)) return node;
    }
    // The negation shares the operand's kind and children and differs only in bit 0.
    F node = std::make_shared<FormulaClass>(f->flags, d ^ 1u, f->children);
    if (cached) FormulaClass::formula_cache[key].push_back(node);
    return node;
}

namespace {

// Explicit-stack printer: an entry is either a node or a literal text.
struct PrintItem {
    F node;
    const char* text;
};

}  // namespace

void printFormula(std::shared_ptr<FormulaClass> f) {
    std::vector<PrintItem> work;
    work.push_back({std::move(f), nullptr});
    // Pushes the items in reverse so that they pop, and print, in written order.
    auto pushReversed = [&work](std::initializer_list<PrintItem> items) {
        for (auto item = items.end(); item != items.begin();) work.push_back(*--item);
    };
    while (!work.empty()) {
        PrintItem item = std::move(work.back());
        work.pop_back();
        if (item.text != nullptr) {
            std::cout << item.text;
            continue;
        }
        const F& n = item.node;
        if (n->data == _true_->data) {
            std::cout << "True";
        } else if (n->data == _false_->data) {
            std::cout << "False";
        } else if (n->data == _undef_->data) {
            std::cout << "_undef_";
        } else if ((n->flags & FormulaClass::AND_NODE) && n->children.size() >= 2) {
            pushReversed({{nullptr, "( "}, {n->children[0], nullptr}, {nullptr, " & "}, {n->children[1], nullptr},
                          {nullptr, " )"}});
        } else if ((n->flags & FormulaClass::EQUIV_NODE) && n->children.size() >= 2) {
            pushReversed({{nullptr, "( "}, {n->children[0], nullptr}, {nullptr, " = "}, {n->children[1], nullptr},
                          {nullptr, " )"}});
        } else if ((n->flags & FormulaClass::ITE_NODE) && n->children.size() >= 3) {
            pushReversed({{nullptr, "( if "}, {n->children[0], nullptr}, {nullptr, " then "},
                          {n->children[1], nullptr}, {nullptr, " else "}, {n->children[2], nullptr},
                          {nullptr, " )"}});
        } else if ((n->flags & FormulaClass::MONOTONIC_ITE_NODE) && n->children.size() >= 3) {
            pushReversed({{nullptr, "( if (Mono) "}, {n->children[0], nullptr}, {nullptr, " then "},
                          {n->children[1], nullptr}, {nullptr, " else "}, {n->children[2], nullptr},
                          {nullptr, " )"}});
        } else if (n->flags & FormulaClass::LITERAL) {
            // The variable sits in the bits above bit 1 and the sign in bit 0, so code 23 prints
            // as -5.
            const int64_t var = n->data >> 2;
            std::cout << ((n->data & 1u) ? -var : var);
        } else {
            std::cout << "CANNOT PRINT NODE";
        }
    }
}

void printFormulaBits(std::shared_ptr<FormulaClass> f) {
    auto bits = [](uint32_t word) {
        std::string text;
        // Bits are printed least significant first.
        for (int i = 0; i < 32; ++i) text += ((word >> i) & 1u) ? '1' : '0';
        return text;
    };
    std::cout << "c flags" << std::endl;
    std::cout << "c " << bits(f->flags) << std::endl;
    std::cout << "c data" << std::endl;
    std::cout << "c " << bits(f->data) << std::endl;
}
