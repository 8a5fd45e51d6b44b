// The expression grammar: the only translation unit that includes Spirit X3.
//
// The rules read what the ordered choices of the grammar read, factored so
// that every operand is read once:
// - A negation, a group and a variable start with different bytes, so at
//   most one of them matches and their order never matters; "~" over a
//   negation, group or variable is a run of "~" over a group or variable.
// - The operand lists of the chains differ only in the chains of tighter
//   operators that they try first, and such a chain matches only where its
//   operator follows its first operand. So the first operand is read once,
//   and the operator after it picks the chain that the ordered choice takes;
//   where that chain reads no further operand, the later alternatives of
//   the choice leave the first operand alone, and so do these rules.
// - The five comparisons read the same left-hand side, and no integer
//   expression starts with "=": only the longest operator after it can be
//   followed by a right-hand side.
// - Sums, products and unary minus are factored in the same way.
// Rules give what they read as nodes of a FlatTree. What was read right
// after each "(" is remembered (GroupMemo): a group at the start of an
// expression is read as an integer term and again as a Boolean group, and an
// integer group tries both readings of its inside.

#include "parser/grammar.hpp"

#include <algorithm>
#include <cctype>
#include <cstdint>

#include <boost/container/small_vector.hpp>
#include <boost/fusion/include/at_c.hpp>
#include <boost/spirit/home/x3.hpp>

#include "parser/flat_tree_conversion.hpp"
#include "parser/group_memo.hpp"
#include "parser/stack_guard.hpp"

namespace x3 = boost::spirit::x3;

namespace parser {

namespace {

using Node = FlatTree::Node;
using Kind = FlatTree::Kind;
// The operands of a chain after its first; short chains stay on the stack.
using Operands = boost::container::small_vector<Node, 4>;

// Stack left for the frames that run between two checks.
constexpr std::size_t kStackReserve = 256 * 1024;

// What the rules share during one parse.
struct ParseState {
    ParseState(const std::string& text, FlatTree& output)
        : begin(text.begin()), tree(output), memo(text), guard(kStackReserve) {}

    std::string::const_iterator begin;
    FlatTree& tree;
    GroupMemo memo;
    StackGuard guard;
};

}  // namespace

// Context entry holding the ParseState.
struct parse_state_tag;

// What every rule is instantiated with: the text position, and a context of
// the parse state and the ASCII whitespace skipper.
using iterator_type = std::string::const_iterator;
using skipper_type = x3::ascii::space_type;
using skipper_context = x3::context<x3::skipper_tag, skipper_type const>;
using context_type = x3::context<parse_state_tag, ParseState, skipper_context>;

namespace {

template <typename Context>
ParseState& state(Context const& context) {
    return x3::get<parse_state_tag>(context);
}

// Semantic actions.

// The rule's value is what its subject read.
struct assign {
    template <typename Context>
    void operator()(Context const& context) const {
        x3::_val(context) = x3::_attr(context);
    }
};

// The rule's value, read so far, becomes the first operand of a chain with
// the operands just read.
struct extend {
    Kind kind;
    std::int32_t code;

    template <typename Context>
    void operator()(Context const& context) const {
        Node& value = x3::_val(context);
        value = state(context).tree.chain(kind, code, value, x3::_attr(context));
    }
};

// The number of `op` in a run of prefix operators.
struct count_run {
    char op;

    template <typename Context>
    void operator()(Context const& context) const {
        auto const& run = x3::_attr(context);
        x3::_val(context) = static_cast<std::uint32_t>(std::count(run.begin(), run.end(), op));
    }
};

// A run of prefix operators and the operand after it.
template <Node (FlatTree::*make)(std::uint32_t, Node)>
struct prefixed {
    template <typename Context>
    void operator()(Context const& context) const {
        auto const& read = x3::_attr(context);
        x3::_val(context) = (state(context).tree.*make)(boost::fusion::at_c<0>(read), boost::fusion::at_c<1>(read));
    }
};

// A Boolean reading as an integer term.
struct make_term {
    template <typename Context>
    void operator()(Context const& context) const {
        x3::_val(context) = state(context).tree.booleanTerm(x3::_attr(context));
    }
};

// Reads of lhs, operator code, rhs.
struct make_comparison {
    template <typename Context>
    void operator()(Context const& context) const {
        auto const& read = x3::_attr(context);
        x3::_val(context) = state(context).tree.comparison(boost::fusion::at_c<1>(read), boost::fusion::at_c<0>(read),
                                                           boost::fusion::at_c<2>(read));
    }
};

// Runs its subject at most once per position after a "(" and gives the
// remembered reading after that; elsewhere it runs the subject. It also
// guards the recursion of the rules, which passes through it at every group.
template <typename Subject>
struct remembered_parser : x3::unary_parser<Subject, remembered_parser<Subject>> {
    using base_type = x3::unary_parser<Subject, remembered_parser<Subject>>;
    static bool const is_pass_through_unary = true;

    constexpr remembered_parser(Subject const& subject, GroupMemo::Rule remembered_rule)
        : base_type(subject), rule(remembered_rule) {}

    template <typename Iterator, typename Context, typename RContext>
    bool parse(Iterator& first, Iterator const& last, Context const& context, RContext& rcontext,
               Node& attr) const {
        ParseState& parsing = state(context);
        parsing.guard.check();
        GroupMemo::Entry* const entry = parsing.memo.find(rule, static_cast<std::size_t>(first - parsing.begin));
        if (entry == nullptr) return this->subject.parse(first, last, context, rcontext, attr);
        if (entry->known()) {
            if (!entry->matched()) return false;
            attr = entry->node();
            first = parsing.begin + static_cast<std::ptrdiff_t>(entry->end());
            return true;
        }
        Iterator i = first;
        if (!this->subject.parse(i, last, context, rcontext, attr)) {
            entry->recordFailure();
            return false;
        }
        entry->recordMatch(static_cast<std::size_t>(i - parsing.begin), attr);
        first = i;
        return true;
    }

    GroupMemo::Rule rule;
};

struct remembered_gen {
    GroupMemo::Rule rule;
    template <typename Subject>
    constexpr remembered_parser<typename x3::extension::as_parser<Subject>::value_type> operator[](
        Subject const& subject) const {
        return {x3::as_parser(subject), rule};
    }
};

constexpr remembered_gen remembered(GroupMemo::Rule rule) { return {rule}; }

// An identifier: a letter, then letters, digits and '_', classified on the
// byte as unsigned char under the current locale.
struct identifier_parser : x3::parser<identifier_parser> {
    using attribute_type = Node;
    static bool const has_attribute = true;

    static bool isLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
    static bool isTail(char c) { return c == '_' || std::isalnum(static_cast<unsigned char>(c)) != 0; }

    template <typename Iterator, typename Context, typename RContext>
    bool parse(Iterator& first, Iterator const& last, Context const& context, RContext&, Node& attr) const {
        x3::skip_over(first, last, context);
        if (first == last || !isLetter(*first)) return false;
        Iterator end = first;
        ++end;
        while (end != last && isTail(*end)) ++end;
        ParseState& parsing = state(context);
        std::size_t const offset = static_cast<std::size_t>(first - parsing.begin);
        attr = parsing.tree.variable(offset, static_cast<std::size_t>(end - first));
        first = end;
        return true;
    }
};

// A decimal literal: all the digits that follow, however many. One too
// large for the expression nodes is still read as one literal, which the
// conversion refuses by name. `signed_by_minuses` is set for the literal of
// a run of unary minus, whose value the run's sign completes.
struct digits_parser : x3::parser<digits_parser> {
    using attribute_type = Node;
    static bool const has_attribute = true;

    constexpr explicit digits_parser(bool after_minuses) : signed_by_minuses(after_minuses) {}

    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    template <typename Iterator, typename Context, typename RContext>
    bool parse(Iterator& first, Iterator const& last, Context const& context, RContext&, Node& attr) const {
        x3::skip_over(first, last, context);
        Iterator end = first;
        while (end != last && isDigit(*end)) ++end;
        if (end == first) return false;
        ParseState& parsing = state(context);
        attr = parsing.tree.literal(static_cast<std::size_t>(first - parsing.begin),
                                    static_cast<std::size_t>(end - first), signed_by_minuses);
        first = end;
        return true;
    }

    bool signed_by_minuses;
};

// The comparison operators and their codes; the longest one that matches
// is read, so ">" never stops short of ">=".
struct comparison_operators : x3::symbols<std::int32_t> {
    comparison_operators() {
        namespace code = ast::boolean::code;
        add(">", code::GREATER_THAN)(">=", code::GREATER_OR_EQUAL)("==", code::EQUAL)(
            "<=", code::LESS_OR_EQUAL)("<", code::LESS_THAN);
    }
};

comparison_operators const comparison_operator;

}  // namespace

namespace boolean {

x3::rule<class expression, Node> const expression_rule = "expression";
x3::rule<class VarTag, Node> const var_rule = "var";

decltype(expression_rule) const& expression() { return expression_rule; }
decltype(var_rule) const& var() { return var_rule; }

}  // namespace boolean

namespace integer {

x3::rule<class int_expression, Node> const int_expression_rule = "int_expression";

decltype(int_expression_rule) const& int_expression() { return int_expression_rule; }

}  // namespace integer

namespace boolean {

namespace code = ast::boolean::code;
using integer::int_expression;

x3::rule<class comparison_tag, Node> const comparison = "comparison";
x3::rule<class connectives_tag, Node> const connectives = "connectives";
x3::rule<class group_tag, Node> const group = "group";
x3::rule<class not_operation_tag, Node> const not_operation = "not_operation";
x3::rule<class negations_tag, std::uint32_t> const negations = "negations";
x3::rule<class atom_tag, Node> const atom = "atom";
x3::rule<class and_operand_tag, Node> const and_operand = "and_operand";
x3::rule<class xor_operand_tag, Node> const xor_operand = "xor_operand";
x3::rule<class or_operand_tag, Node> const or_operand = "or_operand";
x3::rule<class arrow_operand_tag, Node> const arrow_operand = "arrow_operand";
x3::rule<class and_operands_tag, Operands> const and_operands = "and_operands";
x3::rule<class xor_operands_tag, Operands> const xor_operands = "xor_operands";
x3::rule<class or_operands_tag, Operands> const or_operands = "or_operands";
x3::rule<class implication_operands_tag, Operands> const implication_operands = "implication_operands";
x3::rule<class equivalence_operands_tag, Operands> const equivalence_operands = "equivalence_operands";

// A chain whose first operand is the value read so far.
auto const and_chain = and_operands[extend{Kind::CHAIN, code::AND}];
auto const xor_chain = xor_operands[extend{Kind::CHAIN, code::XOR}];
auto const or_chain = or_operands[extend{Kind::CHAIN, code::OR}];
auto const arrow_chain =
    implication_operands[extend{Kind::CHAIN, code::IF}] | equivalence_operands[extend{Kind::CHAIN, code::IFF}];

auto const expression_rule_def = comparison | connectives;

auto const comparison_def =
    (remembered(GroupMemo::INT_EXPRESSION)[int_expression()] >> comparison_operator >> int_expression())
        [make_comparison{}];

// Not a comparison: a first operand and at most two chains. Every chain
// tried by `expression` takes one first operand, extended by a chain of a
// tighter operator where that operator follows it; the operator after that
// picks the one looser chain that can go on. A negation is a whole operand
// in every operand list.
auto const connectives_def =
    not_operation[assign{}] >> -(arrow_chain | or_chain | xor_chain | and_chain) |
    atom[assign{}] >> -(and_chain >> -(arrow_chain | or_chain | xor_chain) | xor_chain >> -(arrow_chain | or_chain) |
                        or_chain >> -arrow_chain | arrow_chain);

// Operands of the chains: a negation, or a group or variable extended by a
// chain of an operator that the list allows, where that operator follows.
auto const arrow_operand_def = not_operation[assign{}] | atom[assign{}] >> -(and_chain | xor_chain | or_chain);
auto const or_operand_def = not_operation[assign{}] | atom[assign{}] >> -(and_chain | xor_chain);
auto const xor_operand_def = not_operation[assign{}] | atom[assign{}] >> -and_chain;
auto const and_operand_def = not_operation | atom;

auto const and_operands_def = +('&' >> and_operand);
auto const xor_operands_def = +('^' >> xor_operand);
auto const or_operands_def = +('|' >> or_operand);
auto const implication_operands_def = +(x3::lit("->") >> arrow_operand);
auto const equivalence_operands_def = +(x3::lit("<->") >> arrow_operand);

// "~" repeated, read in one loop, then a group or variable.
auto const not_operation_def = (negations >> atom)[prefixed<&FlatTree::negations>{}];
auto const negations_def = x3::raw[+x3::lit('~')][count_run{'~'}];

auto const atom_def = group | var_rule;
auto const group_def = '(' >> remembered(GroupMemo::EXPRESSION)[expression_rule] >> ')';
auto const var_rule_def = identifier_parser{};

BOOST_SPIRIT_DEFINE(expression_rule, var_rule, comparison, connectives, group, not_operation, negations, atom,
                    and_operand, xor_operand, or_operand, arrow_operand, and_operands, xor_operands, or_operands,
                    implication_operands, equivalence_operands)

BOOST_SPIRIT_INSTANTIATE(decltype(expression_rule), iterator_type, context_type)

}  // namespace boolean

namespace integer {

namespace code = ast::integer::code;
using boolean::expression;
using boolean::var;

x3::rule<class add_operand_tag, Node> const add_operand = "add_operand";
x3::rule<class multiply_operand_tag, Node> const multiply_operand = "multiply_operand";
x3::rule<class minus_operation_tag, Node> const minus_operation = "minus_operation";
x3::rule<class minuses_tag, std::uint32_t> const minuses = "minuses";
x3::rule<class minus_operand_tag, Node> const minus_operand = "minus_operand";
x3::rule<class int_atom_tag, Node> const int_atom = "int_atom";
x3::rule<class int_group_tag, Node> const int_group = "int_group";
x3::rule<class variable_term_tag, Node> const variable_term = "variable_term";
x3::rule<class literal_tag, Node> const literal = "literal";
x3::rule<class add_operands_tag, Operands> const add_operands = "add_operands";
x3::rule<class multiply_operands_tag, Operands> const multiply_operands = "multiply_operands";

auto const add_chain = add_operands[extend{Kind::INTEGER_CHAIN, code::ADD}];
auto const multiply_chain = multiply_operands[extend{Kind::INTEGER_CHAIN, code::MULTIPLY}];

// A sum, else a product, else a single term. The operands of a sum are
// products where "*" follows them, except a minus, which the operand list
// of a sum tries first; a minus does start a product that is no operand.
auto const int_expression_rule_def = minus_operation[assign{}] >> -(add_chain | multiply_chain) |
                                     int_atom[assign{}] >> -(multiply_chain >> -add_chain | add_chain);

auto const add_operand_def = minus_operation[assign{}] | int_atom[assign{}] >> -multiply_chain;
auto const multiply_operand_def = minus_operation | int_atom;

auto const add_operands_def = +('+' >> add_operand);
auto const multiply_operands_def = +('*' >> multiply_operand);

// "-" repeated, read in one loop, then a group, variable or literal; a
// literal right after the run is marked, so that the run can sign it.
auto const minus_operation_def = (minuses >> minus_operand)[prefixed<&FlatTree::minuses>{}];
auto const minus_operand_def = digits_parser(true) | int_atom;
auto const minuses_def = x3::raw[+x3::lit('-')][count_run{'-'}];

auto const int_atom_def = int_group | variable_term | literal;

// A variable alone, else a Boolean expression, else an integer expression.
auto const int_group_def = '(' >> (var()[make_term{}] |
                                   remembered(GroupMemo::EXPRESSION)[expression()][make_term{}] |
                                   remembered(GroupMemo::INT_EXPRESSION)[int_expression_rule][assign{}]) >>
                           ')';
auto const variable_term_def = var()[make_term{}];
auto const literal_def = digits_parser(false);

BOOST_SPIRIT_DEFINE(int_expression_rule, add_operand, multiply_operand, minus_operation, minuses, minus_operand,
                    int_atom, int_group, variable_term, literal, add_operands, multiply_operands)

BOOST_SPIRIT_INSTANTIATE(decltype(int_expression_rule), iterator_type, context_type)

}  // namespace integer

namespace {

// Runs `rule` from the start of the text, building into `tree`.
template <typename Rule>
Match readRule(Rule const& rule, const std::string& text, FlatTree& tree) {
    ParseState parse_state(text, tree);
    skipper_type const skipper{};
    skipper_context const skip_context(skipper);
    context_type const context(parse_state, skip_context);

    Match match;
    iterator_type first = text.begin();
    Node root;
    match.matched = rule.parse(first, text.end(), context, x3::unused, root);
    match.end = static_cast<std::size_t>(first - text.begin());
    if (match.matched) tree.setRoot(root);
    return match;
}

}  // namespace

Match readExpression(const std::string& text, FlatTree& tree) {
    return readRule(boolean::expression(), text, tree);
}

Match readIntExpression(const std::string& text, FlatTree& tree) {
    return readRule(integer::int_expression(), text, tree);
}

Match matchExpression(const std::string& text, std::shared_ptr<ast::StringPool>& pool,
                      ast::boolean::Expression& tree) {
    FlatTree reading(text);
    Match const match = readExpression(text, reading);
    if (match.matched) tree = booleanReadingToSyntaxTree(reading, pool);
    return match;
}

Match matchIntExpression(const std::string& text, std::shared_ptr<ast::StringPool>& pool,
                         ast::integer::Expression& tree) {
    FlatTree reading(text);
    Match const match = readIntExpression(text, reading);
    if (match.matched) tree = integerReadingToSyntaxTree(reading, pool);
    return match;
}

}  // namespace parser
