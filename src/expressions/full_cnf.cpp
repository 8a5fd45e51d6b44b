#include "expressions/full_cnf.hpp"

#include <optional>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>
#include <variant>

#include "expressions/auxiliary_variables.hpp"
#include "expressions/cnf_groups.hpp"
#include "expressions/cnf_plus.hpp"
#include "expressions/comparison_encoding.hpp"
#include "expressions/expression_kinds.hpp"
#include "expressions/flattening.hpp"
#include "expressions/nnf_plus_preparation.hpp"
#include "expressions/node_address_cache.hpp"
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

// Whether every Boolean summand of an integer expression is a plain literal
// (a constant or a variable or its negation), so that none needs an auxiliary.
bool summandsAreLiterals(const IntegerExpression& root) {
    std::vector<const IntegerExpression*> stack{&root};
    while (!stack.empty()) {
        const IntegerExpression& e = *stack.back();
        stack.pop_back();
        if (const BooleanExpression* b = asBoolean(e)) {
            if (!isPlainLiteral(*b)) return false;
        } else if (e.index() == 2) {
            stack.push_back(&std::get<2>(e)->operand);
        } else if (e.index() == 3) {
            stack.push_back(&std::get<3>(e)->rhs);
            stack.push_back(&std::get<3>(e)->lhs);
        }
    }
    return true;
}

using Definitions = std::vector<std::pair<BooleanExpression, BooleanExpression>>;

// The groups as expressions, in a list.
class ExpressionGroups : public CnfGroupSink {
public:
    explicit ExpressionGroups(std::vector<BooleanExpression>& groups) : groups_(groups) {}

    void add(BooleanExpression group) override { groups_.push_back(std::move(group)); }
    void addDistributed(const BooleanExpression& literal, EncodedClauses clauses) override {
        const std::vector<BooleanExpression> conjuncts =
            clauses.clauseExpressions(EncodedClauses::Negation::Cancelled);
        clauses = {};
        groups_.push_back(distributeLiteral(literal, conjuncts));
    }
    AuxiliaryForm auxiliaryForm() const override { return AuxiliaryForm::Nodes; }

private:
    std::vector<BooleanExpression>& groups_;
};

// The groups of one modref call, handed to a sink, with the polarities of
// every variable in them kept up to date as groups are appended.
class ClauseCollector {
public:
    ClauseCollector(const NewAuxFn& new_aux_fn, CnfGroupSink& sink)
        : new_aux_fn_(new_aux_fn), sink_(sink), unique_names_(isDefaultGenerator(new_aux_fn)) {}

    // Groups the sink already holds.
    void recordExisting(const std::vector<BooleanExpression>& groups) {
        for (const BooleanExpression& group : groups) record(group);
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
            auto [aux, sub] = std::move(frame.definitions[frame.next++]);
            std::optional<BooleanExpression> definition = directed(aux, sub);
            if (definition) frames.push_back({collectOne(*definition)});
        }
    }

private:
    void append(BooleanExpression group) {
        record(group);
        sink_.add(std::move(group));
    }

    // Or(Not(aux), c) for each clause c of the encoding, from the last to the
    // first: what the steps of a definition make of If(aux, c1 & ... & cn).
    void appendDistributed(const BooleanExpression& aux, EncodedClauses encoding) {
        const BooleanExpression literal = Not(aux);
        record(literal);
        const std::vector<uint8_t>& signs = encoding.occurrenceSigns();
        auto note = [&](size_t number) {
            if (signs[number] == 0) return;
            if (!encoding.isTerm(number)) {
                // Only an auxiliary drawn later could share this name.
                polarity_[encoding.auxiliaryName(number)] |= signs[number];
            } else if (!unique_names_ || summand_auxiliaries_.count(&termVariable(encoding.term(number))) != 0) {
                recordTerm(encoding.term(number), signs[number]);
            }
        };
        // With unique names only the polarities of this conversion's own
        // auxiliaries are asked for: among the terms, the summand auxiliaries;
        // none of the encoding's auxiliaries (between the kept and the forced
        // terms) can share a name with them.
        if (unique_names_ && summand_auxiliaries_.empty()) {
            sink_.addDistributed(literal, std::move(encoding));
            return;
        }
        const size_t rest = unique_names_ ? encoding.firstForced() : encoding.keptTerms() + 1;
        for (size_t number = 1; number <= encoding.keptTerms(); ++number) note(number);
        for (size_t number = rest; number < signs.size(); ++number) note(number);
        sink_.addDistributed(literal, std::move(encoding));
    }

    static const Bool& termVariable(const BooleanExpression& term) {
        return term.index() == 0 ? *std::get<0>(term) : *std::get<0>(std::get<1>(term)->operand);
    }

    // A term literal (a variable or its negation) met with the signs of its
    // number; a negation that occurs negatively stands as its variable.
    void recordTerm(const BooleanExpression& term, uint8_t signs) {
        if (term.index() == 0) {
            polaritySlot(*std::get<0>(term)) |= signs;
            return;
        }
        const uint8_t swapped = ((signs & Positive) ? Negative : 0) | ((signs & Negative) ? Positive : 0);
        polaritySlot(*std::get<0>(std::get<1>(term)->operand)) |= swapped;
    }

    void record(const BooleanExpression& group) {
        scanLiterals(group, [this](const Bool& variable, Polarity p) { polaritySlot(variable) |= p; });
    }

    // The polarity of a variable by name, found through a cache keyed by
    // node address: every recorded node stays alive in the clause list.
    uint8_t& polaritySlot(const Bool& variable) {
        return *slots_.lookup(&variable, [&] { return &polarity_[variable.name]; });
    }

    // The definition of aux by sub in the direction(s) aux occurs in.
    std::optional<BooleanExpression> directed(const BooleanExpression& aux,
                                              const BooleanExpression& sub) const {
        const uint8_t p = polarity(aux);
        if (p == (Positive | Negative)) return Iff(aux, sub);
        if (p == Positive) return If(aux, sub);
        if (p == Negative) return If(sub, aux);
        return std::nullopt;
    }

    uint8_t polarity(const BooleanExpression& variable) const {
        auto it = polarity_.find(std::get<0>(variable)->name);
        return it == polarity_.end() ? 0 : it->second;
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
            // Encoding appends no group, so the polarity is already final.
            const bool positive = polarity(aux) == Positive;
            EncodedClauses encoded =
                encodeNumbered(comparison, new_aux_fn_, positive ? sink_.auxiliaryForm() : AuxiliaryForm::Nodes);
            if (positive && encoded.size() > 0) {
                appendDistributed(aux, std::move(encoded));
                continue;
            }
            BooleanExpression encoding = leftNestedConjunction(encoded.clauseExpressions());
            encoded = {};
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
        summand_auxiliaries_.insert(std::get<0>(aux).get());
        definitions.emplace_back(aux, *b);
        operand = aux;
    }

    // NOT, AND and OR in the abstraction walks: operands first, then the
    // node rebuilt from their values.
    static void connectiveStep(const WalkEntry& entry, const BooleanExpression& e, std::vector<WalkEntry>& work,
                               std::vector<IntegerExpression>& values) {
        if (e.index() == 1) {
            rebuildStep(entry, std::get<1>(e), work, values, kReuse);
            return;
        }
        const auto& node = std::get<2>(e);
        if (node->type != BT::AND && node->type != BT::OR) throwInvalidNnfPlus(e);
        rebuildStep(entry, node, work, values, kReuse);
    }

    // First walk: every Boolean summand becomes a literal.
    BooleanExpression abstractSummands(const BooleanExpression& root, Definitions& definitions) {
        std::vector<WalkEntry> work{{root, false}};
        std::vector<IntegerExpression> values;
        while (!work.empty()) {
            const WalkEntry entry = std::move(work.back());
            work.pop_back();
            const IntegerExpression& item = entry.item;
            const BooleanExpression* e = asBoolean(item);
            if (item.index() == 0 || (e != nullptr && (e->index() == 0 || e->index() == 4))) {
                values.push_back(item);
            } else if (e != nullptr && (e->index() == 1 || e->index() == 2)) {
                connectiveStep(entry, *e, work, values);
            } else if (item.index() == 2) {
                const auto& node = std::get<2>(item);
                if (entry.expanded) {
                    pushRebuilt(node, values, kReuse);
                } else {
                    scheduleOperands(work, item, abstracted(node->operand, definitions));
                }
            } else if (item.index() == 3) {
                const auto& node = std::get<3>(item);
                if (entry.expanded) {
                    pushRebuilt(node, values, kReuse);
                } else {
                    scheduleAbstracted(item, node->lhs, node->rhs, work, definitions);
                }
            } else {
                const auto& node = std::get<3>(*e);
                if (entry.expanded) {
                    pushRebuilt(node, node->type, values, kReuse);
                } else if (summandsAreLiterals(node->lhs) && summandsAreLiterals(node->rhs)) {
                    // Nothing to abstract: the walk would hand on the node itself.
                    values.push_back(item);
                } else {
                    scheduleAbstracted(item, node->lhs, node->rhs, work, definitions);
                }
            }
        }
        return popBooleanValue(values);
    }

    IntegerExpression abstracted(IntegerExpression operand, Definitions& definitions) {
        abstractOperand(operand, definitions);
        return operand;
    }

    // The right operand is abstracted first, as auxiliaries are drawn.
    void scheduleAbstracted(const IntegerExpression& item, const IntegerExpression& lhs, const IntegerExpression& rhs,
                            std::vector<WalkEntry>& work, Definitions& definitions) {
        IntegerExpression right = abstracted(rhs, definitions);
        scheduleOperands(work, item, abstracted(lhs, definitions), std::move(right));
    }

    // Second walk: every comparison becomes an auxiliary (EQUAL is split first).
    BooleanExpression abstractComparisons(
        const BooleanExpression& root,
        std::vector<std::pair<BooleanExpression, std::shared_ptr<const PseudoBooleanOperation>>>& comparisons) {
        std::vector<WalkEntry> work{{root, false}};
        std::vector<IntegerExpression> values;
        while (!work.empty()) {
            const WalkEntry entry = std::move(work.back());
            work.pop_back();
            const BooleanExpression& e = std::get<1>(entry.item);
            switch (e.index()) {
                case 1:
                case 2: connectiveStep(entry, e, work, values); break;
                case 3: {
                    const auto& node = std::get<3>(e);
                    if (entry.expanded) throw std::runtime_error("unreachable");
                    if (node->type == PT::EQUAL) {
                        work.push_back({splitEquality(*node), false});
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
    CnfGroupSink& sink_;
    // Then no name of an encoder's auxiliary is ever asked for.
    const bool unique_names_;
    std::unordered_map<std::string, uint8_t> polarity_;
    NodeAddressCache<uint8_t*> slots_;
    // The auxiliaries that replaced summands (alive in the definitions and
    // the comparisons that hold them).
    std::unordered_set<const Bool*> summand_auxiliaries_;
};

}  // namespace

void modrefCollectClauses(const BooleanExpression& expression, NewAuxFn new_aux_fn,
                          std::vector<BooleanExpression>& clauses) {
    ExpressionGroups sink(clauses);
    ClauseCollector collector(new_aux_fn, sink);
    collector.recordExisting(clauses);
    collector.collect(expression);
}

void expressions_detail::modrefCollectGroups(const BooleanExpression& expression, const NewAuxFn& new_aux_fn,
                                             CnfGroupSink& sink) {
    ClauseCollector(new_aux_fn, sink).collect(expression);
}

BooleanExpression modref(const BooleanExpression& expression, NewAuxFn new_aux_fn) {
    std::vector<BooleanExpression> groups;
    modrefCollectClauses(expression, std::move(new_aux_fn), groups);
    return leftNestedConjunction(groups);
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
