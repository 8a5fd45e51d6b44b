// The expression grammar: the only translation unit that includes Spirit X3.
//
// Every rule on a recursive path is a named rule with its own parse_rule, and
// all rules run with one context type, so each is instantiated once.

#include "parser/grammar.hpp"

#include <cctype>
#include <cstdint>
#include <string_view>
#include <vector>

#include <boost/spirit/home/x3.hpp>

#include "parser/ast_adapted.hpp"
#include "parser/packrat_memo.hpp"

namespace x3 = boost::spirit::x3;

namespace parser {

namespace boolean {
// Context entry holding the caller's shared pointer to the string pool.
struct string_pool_tag;
}  // namespace boolean

// Context entry holding the packrat memo of the running parse.
struct packrat_tag;

// What every rule is instantiated with: the text position, and a context of
// the string pool, the packrat memo and the ASCII whitespace skipper.
using iterator_type = std::string::const_iterator;
using skipper_type = x3::ascii::space_type;
using skipper_context = x3::context<x3::skipper_tag, skipper_type const>;
using memo_context = x3::context<packrat_tag, PackratMemo, skipper_context>;
using context_type = x3::context<boolean::string_pool_tag, std::shared_ptr<ast::StringPool>, memo_context>;

namespace {

// Memoised rules, one slot each.
enum Slot : unsigned {
    EXPRESSION,
    GREATER_THAN,
    GREATER_OR_EQUAL,
    EQUAL,
    LESS_OR_EQUAL,
    LESS_THAN,
    IMPLICATION,
    EQUIVALENCE,
    OR,
    XOR,
    AND,
    NOT,
    GROUP,
    INT_EXPRESSION,
    ADD,
    MULTIPLY,
    MINUS,
    INT_GROUP,
    SLOT_COUNT
};

// Runs its subject at most once per position in the recording pass; in the
// building pass it refuses known failures at once and re-enters known matches.
template <typename Subject>
struct packrat_parser : x3::unary_parser<Subject, packrat_parser<Subject>> {
    using base_type = x3::unary_parser<Subject, packrat_parser<Subject>>;
    static bool const is_pass_through_unary = true;

    constexpr packrat_parser(Subject const& subject, Slot slot) : base_type(subject), slot(slot) {}

    template <typename Iterator, typename Context, typename RContext, typename Attribute>
    bool parse(Iterator& first, Iterator const& last, Context const& context, RContext& rcontext,
               Attribute& attr) const {
        PackratMemo& memo = x3::get<packrat_tag>(context);
        memo.stackGuard().check();
        std::size_t const offset = static_cast<std::size_t>(first - memo.begin());
        auto const known = memo.lookup(slot, offset);
        using Kind = PackratMemo::Outcome::Kind;
        if (known.kind == Kind::FAILED) return false;
        bool const recording = memo.pass() == PackratMemo::Pass::RECORD;
        if (known.kind == Kind::MATCHED && recording) {
            // the recording pass discards its tree, so the value is not rebuilt
            first = memo.begin() + static_cast<std::ptrdiff_t>(known.end);
            return true;
        }
        Iterator i = first;
        bool const matched = this->subject.parse(i, last, context, rcontext, attr);
        if (recording) {
            if (matched)
                memo.recordMatch(slot, offset, static_cast<std::size_t>(i - memo.begin()));
            else
                memo.recordFailure(slot, offset);
        }
        if (matched) first = i;
        return matched;
    }

    Slot slot;
};

struct packrat_gen {
    Slot slot;
    template <typename Subject>
    constexpr packrat_parser<typename x3::extension::as_parser<Subject>::value_type> operator[](
        Subject const& subject) const {
        return {x3::as_parser(subject), slot};
    }
};

constexpr packrat_gen packrat(Slot slot) { return {slot}; }

// An identifier: a letter, then letters, digits and '_', classified on the
// byte as unsigned char under the current locale; interned in the pool.
struct identifier_parser : x3::parser<identifier_parser> {
    using attribute_type = ast::boolean::Variable;
    static bool const has_attribute = true;

    static bool isLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
    static bool isTail(char c) { return c == '_' || std::isalnum(static_cast<unsigned char>(c)) != 0; }

    template <typename Iterator, typename Context, typename RContext>
    bool parse(Iterator& first, Iterator const& last, Context const& context, RContext&,
               ast::boolean::Variable& attr) const {
        x3::skip_over(first, last, context);
        if (first == last || !isLetter(*first)) return false;
        Iterator end = first;
        ++end;
        while (end != last && isTail(*end)) ++end;
        std::shared_ptr<ast::StringPool>& pool = x3::get<boolean::string_pool_tag>(context);
        std::string_view const text(&*first, static_cast<std::size_t>(end - first));
        attr.name = pool->intern(text);
        attr.pool = pool;
        first = end;
        return true;
    }
};

// Wraps a Boolean expression read by its subject into the Boolean
// alternative of an integer expression.
template <typename Subject>
struct boolean_term_parser : x3::unary_parser<Subject, boolean_term_parser<Subject>> {
    using base_type = x3::unary_parser<Subject, boolean_term_parser<Subject>>;
    using attribute_type = ast::integer::Expression;
    static bool const has_attribute = true;

    constexpr boolean_term_parser(Subject const& subject) : base_type(subject) {}

    template <typename Iterator, typename Context, typename RContext>
    bool parse(Iterator& first, Iterator const& last, Context const& context, RContext& rcontext,
               ast::integer::Expression& attr) const {
        ast::boolean::Expression term;
        if (!this->subject.parse(first, last, context, rcontext, term)) return false;
        attr = ast::Forward<ast::boolean::Expression>(std::move(term));
        return true;
    }
};

template <typename Subject>
constexpr boolean_term_parser<Subject> boolean_term(Subject const& subject) {
    return {subject};
}

}  // namespace

namespace boolean {

using Operands = std::vector<ast::boolean::Expression>;

x3::rule<class expression, ast::boolean::Expression> const expression_rule = "expression";
x3::rule<class VarTag, ast::boolean::Variable> const var_rule = "var";
x3::rule<class group_tag, ast::boolean::Expression> const group = "group";
x3::rule<class not_operation_tag, ast::boolean::UnaryOperation> const not_operation = "not_operation";
x3::rule<class not_operand_tag, ast::boolean::Expression> const not_operand = "not_operand";
x3::rule<class and_operation_tag, ast::boolean::NAryOperation> const and_operation = "and_operation";
x3::rule<class xor_operation_tag, ast::boolean::NAryOperation> const xor_operation = "xor_operation";
x3::rule<class or_operation_tag, ast::boolean::NAryOperation> const or_operation = "or_operation";

decltype(expression_rule) const& expression() { return expression_rule; }
decltype(var_rule) const& var() { return var_rule; }

}  // namespace boolean

namespace integer {

x3::rule<class int_expression, ast::integer::Expression> const int_expression_rule = "int_expression";

decltype(int_expression_rule) const& int_expression() { return int_expression_rule; }

}  // namespace integer

namespace boolean {

namespace code = ast::boolean::code;
using integer::int_expression;

// The alternatives of `expression` that are used nowhere else, and the
// operand lists of the chains.
x3::rule<class greater_than_tag, ast::boolean::PseudoBooleanOperation> const greater_than = "greater_than";
x3::rule<class greater_or_equal_tag, ast::boolean::PseudoBooleanOperation> const greater_or_equal =
    "greater_or_equal";
x3::rule<class equal_tag, ast::boolean::PseudoBooleanOperation> const equal = "equal";
x3::rule<class less_or_equal_tag, ast::boolean::PseudoBooleanOperation> const less_or_equal = "less_or_equal";
x3::rule<class less_than_tag, ast::boolean::PseudoBooleanOperation> const less_than = "less_than";
x3::rule<class implication_tag, ast::boolean::NAryOperation> const implication = "implication";
x3::rule<class equivalence_tag, ast::boolean::NAryOperation> const equivalence = "equivalence";
x3::rule<class and_operand_tag, ast::boolean::Expression> const and_operand = "and_operand";
x3::rule<class xor_operand_tag, ast::boolean::Expression> const xor_operand = "xor_operand";
x3::rule<class or_operand_tag, ast::boolean::Expression> const or_operand = "or_operand";
x3::rule<class chain_operand_tag, ast::boolean::Expression> const chain_operand = "chain_operand";
x3::rule<class and_operands_tag, Operands> const and_operands = "and_operands";
x3::rule<class xor_operands_tag, Operands> const xor_operands = "xor_operands";
x3::rule<class or_operands_tag, Operands> const or_operands = "or_operands";
x3::rule<class implication_operands_tag, Operands> const implication_operands = "implication_operands";
x3::rule<class equivalence_operands_tag, Operands> const equivalence_operands = "equivalence_operands";

auto const expression_rule_def = packrat(EXPRESSION)[
    greater_than | greater_or_equal | equal | less_or_equal | less_than | implication | equivalence |
    or_operation | xor_operation | and_operation | not_operation | group | var_rule];

auto const var_rule_def = identifier_parser{};

auto const greater_than_def =
    packrat(GREATER_THAN)[x3::attr(code::GREATER_THAN) >> int_expression() >> '>' >> int_expression()];
auto const greater_or_equal_def =
    packrat(GREATER_OR_EQUAL)[x3::attr(code::GREATER_OR_EQUAL) >> int_expression() >> ">=" >> int_expression()];
auto const equal_def = packrat(EQUAL)[x3::attr(code::EQUAL) >> int_expression() >> "==" >> int_expression()];
auto const less_or_equal_def =
    packrat(LESS_OR_EQUAL)[x3::attr(code::LESS_OR_EQUAL) >> int_expression() >> "<=" >> int_expression()];
auto const less_than_def =
    packrat(LESS_THAN)[x3::attr(code::LESS_THAN) >> int_expression() >> '<' >> int_expression()];

auto const implication_def = packrat(IMPLICATION)[x3::attr(code::IF) >> implication_operands];
auto const implication_operands_def = chain_operand >> +(x3::lit("->") >> chain_operand);
auto const equivalence_def = packrat(EQUIVALENCE)[x3::attr(code::IFF) >> equivalence_operands];
auto const equivalence_operands_def = chain_operand >> +(x3::lit("<->") >> chain_operand);
auto const chain_operand_def = not_operation | and_operation | xor_operation | or_operation | group | var_rule;

auto const or_operation_def = packrat(OR)[x3::attr(code::OR) >> or_operands];
auto const or_operands_def = or_operand >> +('|' >> or_operand);
auto const or_operand_def = not_operation | and_operation | xor_operation | group | var_rule;

auto const xor_operation_def = packrat(XOR)[x3::attr(code::XOR) >> xor_operands];
auto const xor_operands_def = xor_operand >> +('^' >> xor_operand);
auto const xor_operand_def = not_operation | and_operation | group | var_rule;

auto const and_operation_def = packrat(AND)[x3::attr(code::AND) >> and_operands];
auto const and_operands_def = and_operand >> +('&' >> and_operand);
auto const and_operand_def = not_operation | group | var_rule;

auto const not_operation_def = packrat(NOT)[x3::attr(code::NOT) >> '~' >> not_operand];
auto const not_operand_def = group | var_rule | not_operation;

auto const group_def = packrat(GROUP)['(' >> expression_rule >> ')'];

BOOST_SPIRIT_DEFINE(expression_rule, var_rule, greater_than, greater_or_equal, equal, less_or_equal, less_than,
                    implication, implication_operands, equivalence, equivalence_operands, chain_operand,
                    or_operation, or_operands, or_operand, xor_operation, xor_operands, xor_operand,
                    and_operation, and_operands, and_operand, not_operation, not_operand, group)

BOOST_SPIRIT_INSTANTIATE(decltype(expression_rule), iterator_type, context_type)
BOOST_SPIRIT_INSTANTIATE(decltype(var_rule), iterator_type, context_type)

}  // namespace boolean

namespace integer {

namespace code = ast::integer::code;
using boolean::expression;
using boolean::var;
using Operands = std::vector<ast::integer::Expression>;

x3::rule<class add_operation_tag, ast::integer::NAryOperation> const add_operation = "add_operation";
x3::rule<class multiply_operation_tag, ast::integer::NAryOperation> const multiply_operation =
    "multiply_operation";
x3::rule<class minus_operation_tag, ast::integer::UnaryOperation> const minus_operation = "minus_operation";
x3::rule<class minus_operand_tag, ast::integer::Expression> const minus_operand = "minus_operand";
x3::rule<class int_group_tag, ast::integer::Expression> const int_group = "int_group";
x3::rule<class add_operand_tag, ast::integer::Expression> const add_operand = "add_operand";
x3::rule<class multiply_operand_tag, ast::integer::Expression> const multiply_operand = "multiply_operand";
x3::rule<class add_operands_tag, Operands> const add_operands = "add_operands";
x3::rule<class multiply_operands_tag, Operands> const multiply_operands = "multiply_operands";
x3::rule<class variable_term_tag, ast::integer::Expression> const variable_term = "variable_term";

auto const int_expression_rule_def = packrat(INT_EXPRESSION)[
    add_operation | multiply_operation | minus_operation | int_group | variable_term | x3::uint_];

auto const add_operation_def = packrat(ADD)[x3::attr(code::ADD) >> add_operands];
auto const add_operands_def = add_operand >> +('+' >> add_operand);
auto const add_operand_def = minus_operation | multiply_operation | int_group | variable_term | x3::uint_;

auto const multiply_operation_def = packrat(MULTIPLY)[x3::attr(code::MULTIPLY) >> multiply_operands];
auto const multiply_operands_def = multiply_operand >> +('*' >> multiply_operand);
auto const multiply_operand_def = minus_operation | int_group | variable_term | x3::uint_;

auto const minus_operation_def = packrat(MINUS)[x3::attr(code::MINUS) >> '-' >> minus_operand];
auto const minus_operand_def = int_group | variable_term | x3::uint_ | minus_operation;

auto const int_group_def =
    packrat(INT_GROUP)['(' >> (variable_term | boolean_term(expression()) | int_expression_rule) >> ')'];

auto const variable_term_def = boolean_term(var());

BOOST_SPIRIT_DEFINE(int_expression_rule, add_operation, add_operands, add_operand, multiply_operation,
                    multiply_operands, multiply_operand, minus_operation, minus_operand, int_group,
                    variable_term)

BOOST_SPIRIT_INSTANTIATE(decltype(int_expression_rule), iterator_type, context_type)

}  // namespace integer

namespace {

// Runs `rule` twice over the text: once recording every rule's outcome, then,
// if it matched, again to build the tree along the matching path only.
template <typename Rule, typename Tree>
Match runRule(Rule const& rule, const std::string& text, std::shared_ptr<ast::StringPool>& pool, Tree& tree) {
    PackratMemo memo(text, SLOT_COUNT);
    skipper_type const skipper{};
    skipper_context const skip_context(skipper);
    memo_context const with_memo(memo, skip_context);
    context_type const context(pool, with_memo);

    Match match;
    iterator_type first = text.begin();
    {
        Tree discarded;
        match.matched = rule.parse(first, text.end(), context, x3::unused, discarded);
    }
    if (match.matched) {
        memo.startBuildPass();
        first = text.begin();
        match.matched = rule.parse(first, text.end(), context, x3::unused, tree);
    }
    match.end = static_cast<std::size_t>(first - text.begin());
    return match;
}

}  // namespace

Match matchExpression(const std::string& text, std::shared_ptr<ast::StringPool>& pool,
                      ast::boolean::Expression& tree) {
    return runRule(boolean::expression(), text, pool, tree);
}

Match matchIntExpression(const std::string& text, std::shared_ptr<ast::StringPool>& pool,
                         ast::integer::Expression& tree) {
    return runRule(integer::int_expression(), text, pool, tree);
}

}  // namespace parser
