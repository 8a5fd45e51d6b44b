#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

struct PBConfigClass;

// Node of the formula layer. Nodes are shared and never change; the code in
// `data` is a node's identity (bit 0: negation, bit 1: literal).
class FormulaClass {
public:
    // Kinds (`flags`): exactly one bit, or 0 for the constants.
    static constexpr uint32_t CONSTANT = 0;
    static constexpr uint32_t FA_SUM = 1;
    static constexpr uint32_t LITERAL = 2;
    static constexpr uint32_t AND_NODE = 4;
    static constexpr uint32_t FA_CARRY = 8;
    static constexpr uint32_t EQUIV_NODE = 0x10;
    static constexpr uint32_t ITE_NODE = 0x20;
    static constexpr uint32_t MONOTONIC_ITE_NODE = 0x40;

    uint32_t flags = 0;
    uint32_t data = 0;
    std::vector<std::shared_ptr<FormulaClass>> children;

    FormulaClass() = default;
    FormulaClass(uint32_t flags, uint32_t data) : flags(flags), data(data) {}
    FormulaClass(uint32_t flags, uint32_t data, std::vector<std::shared_ptr<FormulaClass>> children)
        : flags(flags), data(data), children(std::move(children)) {}
    FormulaClass(const FormulaClass&) = delete;
    FormulaClass& operator=(const FormulaClass&) = delete;
    // Releases the children with an explicit stack, so that tearing down a
    // deep formula cannot overflow the call stack.
    ~FormulaClass();

    bool isNegated() const { return (data & 1u) != 0; }

    // Raw constructors: no simplification; shared through the formula cache
    // when the current configuration enables it.
    static std::shared_ptr<FormulaClass> newAND(const std::shared_ptr<FormulaClass>& a,
                                                const std::shared_ptr<FormulaClass>& b);
    static std::shared_ptr<FormulaClass> newEquiv(const std::shared_ptr<FormulaClass>& a,
                                                  const std::shared_ptr<FormulaClass>& b);
    static std::shared_ptr<FormulaClass> newITE(const std::shared_ptr<FormulaClass>& c,
                                                const std::shared_ptr<FormulaClass>& t,
                                                const std::shared_ptr<FormulaClass>& e);
    static std::shared_ptr<FormulaClass> newFAs(const std::shared_ptr<FormulaClass>& a,
                                                const std::shared_ptr<FormulaClass>& b,
                                                const std::shared_ptr<FormulaClass>& c);
    static std::shared_ptr<FormulaClass> newFAc(const std::shared_ptr<FormulaClass>& a,
                                                const std::shared_ptr<FormulaClass>& b,
                                                const std::shared_ptr<FormulaClass>& c);
    static std::shared_ptr<FormulaClass> newMonotonic_ITE(const std::shared_ptr<FormulaClass>& c,
                                                          const std::shared_ptr<FormulaClass>& t,
                                                          const std::shared_ptr<FormulaClass>& e);

    // A fresh literal node for the DIMACS literal lit (never cached).
    // Throws std::invalid_argument for 0 or a variable of 2^30 and above.
    static std::shared_ptr<FormulaClass> newLiteral(int32_t lit);

    // The next code drawn from `id`; throws std::runtime_error before codes
    // would wrap.
    static uint32_t drawCode();
    // Whether the current configuration enables the formula cache (off while
    // no clause database has installed a configuration).
    static bool cacheEnabled();

    static int32_t id;
    static std::vector<std::shared_ptr<FormulaClass>> nodes;
    static std::unordered_map<uint64_t, std::vector<std::shared_ptr<FormulaClass>>> formula_cache;
    static int32_t it;
    static std::shared_ptr<PBConfigClass> config;
};

typedef std::shared_ptr<FormulaClass> Formula;

// Shared constants (codes: true 0, false 1, undefined 4).
extern std::shared_ptr<FormulaClass> _false_;
extern std::shared_ptr<FormulaClass> _true_;
extern std::shared_ptr<FormulaClass> _undef_;

std::shared_ptr<FormulaClass> operator~(const std::shared_ptr<FormulaClass>& f);

// Debugging printers (standard output).
void printFormula(std::shared_ptr<FormulaClass> f);
void printFormulaBits(std::shared_ptr<FormulaClass> f);
