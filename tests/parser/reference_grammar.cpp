/*
 * Reads a short text by the expression grammar and gives where the match of a prefix ends,
 * together with its syntax tree as a string. grammar() holds one Definition per Rule in
 * enumeration order. Reference::read looks a rule up, has readAnew read it by its kind, and
 * remembers the result per rule and start position, while readAnew calls read again for each
 * sub-rule. Every token is matched after skipping ASCII whitespace, so a reading ends right after
 * its last token.
 */
#include "reference_grammar.hpp"

#include <algorithm>
#include <cctype>
#include <map>
#include <utility>
#include <vector>

#include "parser/ascii_space.hpp"

namespace {

using Reading = std::optional<ReferenceReading>;

// Every rule of the grammar, the operand lists included.
enum Rule {
    // grammar() is indexed by these values, so an added rule needs its definition at the same
    // position there.
    EXPRESSION, GREATER_THAN, GREATER_OR_EQUAL, EQUAL, LESS_OR_EQUAL, LESS_THAN, IMPLICATION, EQUIVALENCE,
    ARROW_OPERAND, OR, OR_OPERAND, XOR, XOR_OPERAND, AND, AND_OPERAND, NOT, NOT_OPERAND, GROUP, VAR,
    INT_EXPRESSION, ADD, ADD_OPERAND, MULTIPLY, MULTIPLY_OPERAND, MINUS, MINUS_OPERAND, INT_GROUP,
    INT_GROUP_CONTENT, VARIABLE_TERM, BOOLEAN_TERM, LITERAL,
};

enum class Kind {
    CHOICE,      // the first of `alternatives` that matches
    COMPARISON,  // int_expression, `op`, int_expression; tree name[lhs, rhs]
    CHAIN,       // `operand`, then one or more times `op` and `operand`; tree name[o1, o2, ...]
    PREFIX,      // `op` and `operand`; tree "name operand"
    PARENTHESES, // "(", `operand`, ")"; the operand's tree
    TERM,        // `operand` as an integer term; tree {operand}
    IDENTIFIER,
    UNSIGNED,    // all the digits that follow, however many; tree: them without leading zeros
};

// Only the fields that a definition's kind reads matter: alternatives for CHOICE, op and name for
// the operator kinds, and operand for CHAIN, PREFIX, PARENTHESES and TERM.
struct Definition {
    Kind kind;
    std::vector<Rule> alternatives;
    const char* op = "";
    const char* name = "";
    Rule operand = EXPRESSION;
};

// The grammar, rule by rule, in the order of the enumeration.
const std::vector<Definition>& grammar() {
    // Operand choices leave out their own chain and try NOT before AND. In "~a & b | c" the OR
    // chain takes "~a" first, meets "&" and fails, so AND reads "~a & b" and "| c" is left.
    static const std::vector<Definition> rules = {
        {Kind::CHOICE, {GREATER_THAN, GREATER_OR_EQUAL, EQUAL, LESS_OR_EQUAL, LESS_THAN, IMPLICATION, EQUIVALENCE,
                        OR, XOR, AND, NOT, GROUP, VAR}},
        {Kind::COMPARISON, {}, ">", "GT"},
        {Kind::COMPARISON, {}, ">=", "GE"},
        {Kind::COMPARISON, {}, "==", "EQ"},
        {Kind::COMPARISON, {}, "<=", "LE"},
        {Kind::COMPARISON, {}, "<", "LT"},
        {Kind::CHAIN, {}, "->", "IF", ARROW_OPERAND},
        {Kind::CHAIN, {}, "<->", "IFF", ARROW_OPERAND},
        {Kind::CHOICE, {NOT, AND, XOR, OR, GROUP, VAR}},
        {Kind::CHAIN, {}, "|", "OR", OR_OPERAND},
        {Kind::CHOICE, {NOT, AND, XOR, GROUP, VAR}},
        {Kind::CHAIN, {}, "^", "XOR", XOR_OPERAND},
        {Kind::CHOICE, {NOT, AND, GROUP, VAR}},
        {Kind::CHAIN, {}, "&", "AND", AND_OPERAND},
        {Kind::CHOICE, {NOT, GROUP, VAR}},
        {Kind::PREFIX, {}, "~", "NOT", NOT_OPERAND},
        {Kind::CHOICE, {GROUP, VAR, NOT}},
        {Kind::PARENTHESES, {}, "", "", EXPRESSION},
        {Kind::IDENTIFIER, {}},
        {Kind::CHOICE, {ADD, MULTIPLY, MINUS, INT_GROUP, VARIABLE_TERM, LITERAL}},
        {Kind::CHAIN, {}, "+", "ADD", ADD_OPERAND},
        {Kind::CHOICE, {MINUS, MULTIPLY, INT_GROUP, VARIABLE_TERM, LITERAL}},
        {Kind::CHAIN, {}, "*", "MUL", MULTIPLY_OPERAND},
        {Kind::CHOICE, {MINUS, INT_GROUP, VARIABLE_TERM, LITERAL}},
        {Kind::PREFIX, {}, "-", "MINUS", MINUS_OPERAND},
        {Kind::CHOICE, {INT_GROUP, VARIABLE_TERM, LITERAL, MINUS}},
        {Kind::PARENTHESES, {}, "", "", INT_GROUP_CONTENT},
        {Kind::CHOICE, {VARIABLE_TERM, BOOLEAN_TERM, INT_EXPRESSION}},
        {Kind::TERM, {}, "", "", VAR},
        {Kind::TERM, {}, "", "", EXPRESSION},
        {Kind::UNSIGNED, {}},
    };
    return rules;
}

// Reads each rule as its definition says; results are remembered per rule
// and position only so that texts with nested parentheses stay quick.
class Reference {
public:
    // Keeps a view, so the text must outlive the Reference.
    explicit Reference(std::string_view text) : text_(text) {}

    // Failures are remembered too, as nullopt, so a failed rule is not read again at that position
    // either.
    Reading read(Rule rule, std::size_t p) {
        auto const known = memo_.find({rule, p});
        if (known != memo_.end()) return known->second;
        Reading reading = readAnew(grammar()[rule], p);
        memo_.emplace(std::make_pair(rule, p), reading);
        return reading;
    }

private:
    std::size_t skip(std::size_t p) const {
        while (p < text_.size() && parser::isAsciiSpace(text_[p])) ++p;
        return p;
    }

    // The position after `token`, read after whitespace.
    std::optional<std::size_t> token(std::string_view token, std::size_t p) const {
        p = skip(p);
        // Only a prefix is compared, so ">" also matches at ">="; GT then fails on its right side
        // and GE is tried.
        if (text_.substr(p, token.size()) != token) return std::nullopt;
        return p + token.size();
    }

    Reading readAnew(const Definition& rule, std::size_t p) {
        switch (rule.kind) {
            // The choice commits to the first alternative that matches. For this reason "(a + b)"
            // fails as an integer text: the group content reads "a" as a variable term, ")" is
            // missing, and the content is not retried as a sum.
            case Kind::CHOICE:
                for (Rule const alternative : rule.alternatives)
                    if (Reading reading = read(alternative, p)) return reading;
                return std::nullopt;
            // All three parts are required; "x >= 1", for instance, gives GE[{x}, 1].
            case Kind::COMPARISON: {
                Reading lhs = read(INT_EXPRESSION, p);
                std::optional<std::size_t> const q = lhs ? token(rule.op, lhs->end) : std::nullopt;
                Reading rhs = q ? read(INT_EXPRESSION, *q) : std::nullopt;
                if (!rhs) return std::nullopt;
                return ReferenceReading{rhs->end, std::string(rule.name) + "[" + lhs->tree + ", " + rhs->tree + "]"};
            }
            // Takes operands as long as the operator follows and builds a flat tree, so "a & b &
            // c" gives AND[a, b, c]. A single operand fails the chain, which leaves the text to a
            // later alternative.
            case Kind::CHAIN: {
                Reading reading = read(rule.operand, p);
                if (!reading) return std::nullopt;
                std::string tree = std::string(rule.name) + "[" + reading->tree;
                std::size_t end = reading->end;
                int operands = 1;
                for (;;) {
                    std::optional<std::size_t> const q = token(rule.op, end);
                    Reading next = q ? read(rule.operand, *q) : std::nullopt;
                    if (!next) break;
                    tree += ", " + next->tree;
                    end = next->end;
                    ++operands;
                }
                if (operands < 2) return std::nullopt;
                return ReferenceReading{end, tree + "]"};
            }
            case Kind::PREFIX: {
                std::optional<std::size_t> const q = token(rule.op, p);
                Reading operand = q ? read(rule.operand, *q) : std::nullopt;
                if (!operand) return std::nullopt;
                return ReferenceReading{operand->end, std::string(rule.name) + " " + operand->tree};
            }
            // The parentheses leave no trace in the tree.
            case Kind::PARENTHESES: {
                std::optional<std::size_t> const q = token("(", p);
                Reading inner = q ? read(rule.operand, *q) : std::nullopt;
                std::optional<std::size_t> const end = inner ? token(")", inner->end) : std::nullopt;
                if (!end) return std::nullopt;
                return ReferenceReading{*end, inner->tree};
            }
            // Braces mark a tree that is used as an integer term, as in {a}.
            case Kind::TERM: {
                Reading inner = read(rule.operand, p);
                if (inner) inner->tree = "{" + inner->tree + "}";
                return inner;
            }
            case Kind::IDENTIFIER: {
                p = skip(p);
                if (p >= text_.size() || !std::isalpha(static_cast<unsigned char>(text_[p]))) return std::nullopt;
                std::size_t end = p + 1;
                while (end < text_.size() &&
                       (text_[end] == '_' || std::isalnum(static_cast<unsigned char>(text_[end]))))
                    ++end;
                return ReferenceReading{end, std::string(text_.substr(p, end - p))};
            }
            case Kind::UNSIGNED: {
                p = skip(p);
                std::size_t end = p;
                while (end < text_.size() && text_[end] >= '0' && text_[end] <= '9') ++end;
                if (end == p) return std::nullopt;
                // Keeps at least one digit. For "007" first is 2 and the tree is "7"; for "000"
                // find_first_not_of lands at or past end, the minimum picks end - 1, and the tree
                // is "0".
                std::size_t const first = std::min(text_.find_first_not_of('0', p), end - 1);
                return ReferenceReading{end, std::string(text_.substr(first, end - first))};
            }
        }
        return std::nullopt;
    }

    std::string_view text_;
    std::map<std::pair<Rule, std::size_t>, Reading> memo_;
};

}  // namespace

// Only a prefix has to match, so the end can fall short of the text's length.
std::optional<ReferenceReading> referenceExpression(std::string_view text) {
    return Reference(text).read(EXPRESSION, 0);
}

std::optional<ReferenceReading> referenceIntExpression(std::string_view text) {
    return Reference(text).read(INT_EXPRESSION, 0);
}
