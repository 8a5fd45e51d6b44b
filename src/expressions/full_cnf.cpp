#include "expressions/full_cnf.hpp"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <unordered_map>
#include <variant>

#include "expressions/auxiliary_variables.hpp"
#include "expressions/cnf_plus.hpp"
#include "expressions/comparison_encoding.hpp"
#include "expressions/expression_kinds.hpp"
#include "expressions/nnf_plus_preparation.hpp"
#include "expressions/printing.hpp"
#include "expressions/value_stack.hpp"

using namespace expressions_detail;

namespace {

using BT = BinaryOperation::Type;
using PT = PseudoBooleanOperation::Type;

enum Polarity : uint8_t { Positive = 1, Negative = 2 };

// The abstraction walks feed the CNF+ conversion, which rebuilds every node.
constexpr NodeReuse kReuse = NodeReuse::KeepUnchanged;

// Calls `occurrence(variable, polarity)` for every literal of a CNF group.
template <typename Occurrence>
void scanLiterals(const BooleanExpression& group, Occurrence occurrence) {
    std::vector<const BooleanExpression*> stack{&group};
    while (!stack.empty()) {
        const BooleanExpression& e = *stack.back();
        stack.pop_back();
        switch (e.index()) {
            case 0: occurrence(*std::get<0>(e), Positive); break;
            case 1: {
                const BooleanExpression& operand = std::get<1>(e)->operand;
                if (operand.index() != 0) throw std::bad_variant_access();
                occurrence(*std::get<0>(operand), Negative);
                break;
            }
            case 2:
                stack.push_back(&std::get<2>(e)->rhs);
                stack.push_back(&std::get<2>(e)->lhs);
                break;
            case 3: throw std::bad_variant_access();
            default: break;
        }
    }
}

void throwInvalidNnf(const BooleanExpression& e) {
    throw std::runtime_error("Invalid operation (" + toString(e) + " is not valid NNF+)");
}

using Definitions = std::vector<std::pair<BooleanExpression, BooleanExpression>>;

// The clause list of one modref call, with the polarities of every variable
// in it kept up to date as groups are appended.
class ClauseCollector {
public:
    ClauseCollector(const NewAuxFn& new_aux_fn, std::vector<BooleanExpression>& clauses)
        : new_aux_fn_(new_aux_fn), clauses_(clauses) {
        for (const BooleanExpression& group : clauses_) record(group);
    }

    // Converts an expression and everything its definitions need.
    void collect(const BooleanExpression& expression) {
        struct Frame {
            Definitions definitions;
            size_t next = 0;
        };
        std::vector<Frame> frames;
        frames.push_back({collectOne(expression)});
        while (!frames.empty()) {
            Frame& frame = frames.back();
            if (frame.next == frame.definitions.size()) {
                frames.pop_back();
                continue;
            }
            auto [aux, sub] = frame.definitions[frame.next++];
            std::optional<BooleanExpression> definition = directed(aux, sub);
            if (definition) frames.push_back({collectOne(*definition)});
        }
    }

private:
    void append(BooleanExpression group) {
        record(group);
        clauses_.push_back(std::move(group));
    }

    void record(const BooleanExpression& group) {
        scanLiterals(group, [this](const Bool& variable, Polarity p) { polaritySlot(variable) |= p; });
    }

    // The polarity of a variable by name, found through a small cache keyed
    // by node address: every recorded node stays alive in the clause list.
    uint8_t& polaritySlot(const Bool& variable) {
        CacheEntry& entry = cache_[(reinterpret_cast<uintptr_t>(&variable) >> 4) & (kCacheSize - 1)];
        if (entry.node != &variable) {
            entry.node = &variable;
            entry.slot = &polarity_[variable.name];
        }
        return *entry.slot;
    }

    // The definition of aux by sub in the direction(s) aux occurs in.
    std::optional<BooleanExpression> directed(const BooleanExpression& aux,
                                              const BooleanExpression& sub) const {
        auto it = polarity_.find(std::get<0>(aux)->name);
        const uint8_t p = it == polarity_.end() ? 0 : it->second;
        if (p == (Positive | Negative)) return Iff(aux, sub);
        if (p == Positive) return If(aux, sub);
        if (p == Negative) return If(sub, aux);
        return std::nullopt;
    }

    BooleanExpression newAux() { return drawAuxiliary(new_aux_fn_); }

    // Steps of one expression; returns its Boolean definitions.
    Definitions collectOne(const BooleanExpression& expression) {
        Definitions booleanDefinitions;
        std::vector<std::pair<BooleanExpression, std::shared_ptr<const PseudoBooleanOperation>>> comparisons;

        BooleanExpression e = implicationFreeNnfPlus(expression, false);
        BooleanExpression e1 = abstractSummands(e, booleanDefinitions);
        BooleanExpression e2 = abstractComparisons(e1, comparisons);
        append(nnfPlusToCnfPlusTseitin(e2, new_aux_fn_));

        for (const auto& [aux, comparison] : comparisons) {
            BooleanExpression encoding = encodeComparison(comparison, new_aux_fn_);
            std::optional<BooleanExpression> definition = directed(aux, encoding);
            if (!definition) continue;
            // Each stage replaces the previous one, so that a large encoding
            // exists at most twice at a time.
            encoding = false;
            BooleanExpression stage = implicationFreeNnfPlus(*definition, false);
            definition.reset();
            // The summands are literals, so the encoding's nodes are its own.
            stage = nnfPlusToCnfPlusTseitinOfOwnNodes(stage, new_aux_fn_);
            append(std::move(stage));
        }
        return booleanDefinitions;
    }

    // Replaces the operand by an auxiliary when it is a Boolean expression
    // other than a literal.
    void abstractOperand(IntegerExpression& operand, Definitions& definitions) {
        const BooleanExpression* b = asBoolean(operand);
        if (b == nullptr || isPlainLiteral(*b)) return;
        BooleanExpression aux = newAux();
        definitions.emplace_back(aux, *b);
        operand = aux;
    }

    // First walk: every Boolean summand becomes a literal.
    BooleanExpression abstractSummands(const BooleanExpression& root, Definitions& definitions) {
        std::vector<WalkEntry> work{{root, false}};
        std::vector<IntegerExpression> values;
        while (!work.empty()) {
            WalkEntry entry = std::move(work.back());
            work.pop_back();
            const IntegerExpression& item = entry.item;
            if (item.index() == 0) {
                values.push_back(item);
            } else if (item.index() == 2) {
                const auto& node = std::get<2>(item);
                if (entry.expanded) {
                    pushRebuilt(node, values, kReuse);
                    continue;
                }
                IntegerExpression operand = node->operand;
                abstractOperand(operand, definitions);
                work.push_back({item, true});
                work.push_back({std::move(operand), false});
            } else if (item.index() == 3) {
                const auto& node = std::get<3>(item);
                if (entry.expanded) {
                    pushRebuilt(node, values, kReuse);
                    continue;
                }
                pushAbstracted(item, node->lhs, node->rhs, work, definitions);
            } else {
                const BooleanExpression& e = std::get<1>(item);
                switch (e.index()) {
                    case 1: {
                        const auto& node = std::get<1>(e);
                        if (entry.expanded) {
                            pushRebuilt(node, values, kReuse);
                        } else {
                            work.push_back({item, true});
                            work.push_back({node->operand, false});
                        }
                        break;
                    }
                    case 2: {
                        const auto& node = std::get<2>(e);
                        if (node->type != BT::AND && node->type != BT::OR) throwInvalidNnf(e);
                        if (entry.expanded) {
                            pushRebuilt(node, node->type, values, kReuse);
                        } else {
                            work.push_back({item, true});
                            work.push_back({node->rhs, false});
                            work.push_back({node->lhs, false});
                        }
                        break;
                    }
                    case 3: {
                        const auto& node = std::get<3>(e);
                        if (entry.expanded) {
                            pushRebuilt(node, node->type, values, kReuse);
                        } else {
                            pushAbstracted(item, node->lhs, node->rhs, work, definitions);
                        }
                        break;
                    }
                    default: values.push_back(item); break;
                }
            }
        }
        return popBooleanValue(values);
    }

    void pushAbstracted(const IntegerExpression& item, IntegerExpression lhs, IntegerExpression rhs,
                        std::vector<WalkEntry>& work, Definitions& definitions) {
        abstractOperand(rhs, definitions);
        abstractOperand(lhs, definitions);
        work.push_back({item, true});
        work.push_back({std::move(rhs), false});
        work.push_back({std::move(lhs), false});
    }

    // Second walk: every comparison becomes an auxiliary (EQUAL is split first).
    BooleanExpression abstractComparisons(
        const BooleanExpression& root,
        std::vector<std::pair<BooleanExpression, std::shared_ptr<const PseudoBooleanOperation>>>& comparisons) {
        struct Entry {
            BooleanExpression item;
            bool expanded;
        };
        std::vector<Entry> work{{root, false}};
        std::vector<IntegerExpression> values;
        while (!work.empty()) {
            Entry entry = std::move(work.back());
            work.pop_back();
            const BooleanExpression& e = entry.item;
            switch (e.index()) {
                case 1: {
                    const auto& node = std::get<1>(e);
                    if (entry.expanded) {
                        pushRebuilt(node, values, kReuse);
                    } else {
                        work.push_back({e, true});
                        work.push_back({node->operand, false});
                    }
                    break;
                }
                case 2: {
                    const auto& node = std::get<2>(e);
                    if (node->type != BT::AND && node->type != BT::OR) throwInvalidNnf(e);
                    if (entry.expanded) {
                        pushRebuilt(node, node->type, values, kReuse);
                    } else {
                        work.push_back({e, true});
                        work.push_back({node->rhs, false});
                        work.push_back({node->lhs, false});
                    }
                    break;
                }
                case 3: {
                    const auto& node = std::get<3>(e);
                    if (entry.expanded) throw std::runtime_error("unreachable");
                    if (node->type == PT::EQUAL) {
                        work.push_back({And(LessOrEqual(node->lhs, node->rhs),
                                            GreaterOrEqual(node->lhs, node->rhs)),
                                        false});
                    } else {
                        BooleanExpression aux = newAux();
                        comparisons.emplace_back(aux, node);
                        values.push_back(aux);
                    }
                    break;
                }
                default: values.push_back(e); break;
            }
        }
        return popBooleanValue(values);
    }

    const NewAuxFn& new_aux_fn_;
    std::vector<BooleanExpression>& clauses_;
    std::unordered_map<std::string, uint8_t> polarity_;
    struct CacheEntry {
        const Bool* node = nullptr;
        uint8_t* slot = nullptr;
    };
    static constexpr size_t kCacheSize = size_t{1} << 16;
    std::vector<CacheEntry> cache_ = std::vector<CacheEntry>(kCacheSize);
};

}  // namespace

void modrefCollectClauses(const BooleanExpression& expression, NewAuxFn new_aux_fn,
                          std::vector<BooleanExpression>& clauses) {
    ClauseCollector(new_aux_fn, clauses).collect(expression);
}

BooleanExpression modref(const BooleanExpression& expression, NewAuxFn new_aux_fn) {
    std::vector<BooleanExpression> groups;
    modrefCollectClauses(expression, std::move(new_aux_fn), groups);
    BooleanExpression result = groups.front();
    for (size_t i = 1; i < groups.size(); ++i) result = And(result, groups[i]);
    return result;
}

std::pair<bool, bool> variablePolarities(const std::vector<BooleanExpression>& expressions,
                                         const std::string& name) {
    bool pos = false;
    bool neg = false;
    std::vector<const BooleanExpression*> stack;
    for (const BooleanExpression& e : expressions) stack.push_back(&e);
    while (!stack.empty()) {
        const BooleanExpression& e = *stack.back();
        stack.pop_back();
        switch (e.index()) {
            case 0:
                if (std::get<0>(e)->name == name) pos = true;
                break;
            case 1: {
                const auto& operand = std::get<1>(e)->operand;
                if (std::get<0>(operand)->name == name) neg = true;
                break;
            }
            case 2:
                stack.push_back(&std::get<2>(e)->lhs);
                stack.push_back(&std::get<2>(e)->rhs);
                break;
            case 3: throw std::bad_variant_access();
            default: break;
        }
        if (pos && neg) return {true, true};
    }
    return {pos, neg};
}
