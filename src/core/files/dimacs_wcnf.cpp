#include "core/files/dimacs_wcnf.hpp"

#include "core/files/dimacs_text.hpp"
#include "core/files/file_reader.hpp"
#include "core/files/file_writer.hpp"
#include "core/files/literal_checker.hpp"
#include "core/files/text_blocks.hpp"
#include "core/files/text_output.hpp"

#include <limits>
#include <stdexcept>
#include <string>
#include <utility>

namespace Korvanel::dimacs {

namespace {

// A soft weight token, converted as std::stoull does: leading digits count,
// the rest of the token is ignored, a minus sign negates modulo 2^64.
std::uint64_t softWeight(std::string_view token) {
    if (!token.empty() && token.size() <= 19) {
        std::uint64_t value = 0;
        bool digitsOnly = true;
        for (char c : token) {
            if (!detail::isDigit(c)) {
                digitsOnly = false;
                break;
            }
            value = value * 10 + static_cast<unsigned>(c - '0');
        }
        if (digitsOnly) return value;
    }
    const std::string text(token);
    try {
        return std::stoull(text);
    } catch (const std::invalid_argument&) {
        throw std::invalid_argument("Invalid weight " + text);
    }
}

template <bool Strict>
void readWcnf(file_formats::FileReader& reader, WClauseContainer& container) {
    detail::TextBlocks blocks(reader, /*dropCarriageReturns=*/false);
    const Weight hard(SPECIAL_WEIGHTS::TOP_WEIGHT);
    std::string top = "h";
    bool formKnown = false;
    bool headerForm = false;
    std::uint64_t headerVariables = 0;
    std::uint64_t headerClauses = 0;
    Weight weight(std::in_place_index<0>, 0);
    bool clauseStart = true;
    Clause clause;
    detail::LiteralChecker checker;

    const auto onInteger = [&](std::int64_t literal) {
        if (literal != 0) {
            if constexpr (Strict) checker.add(clause, literal);
            clause.push_back(literal);
        } else {
            container.add_clause(clause, weight);
            if constexpr (Strict) checker.endClause(clause);
            clause.clear();
            clauseStart = true;
        }
    };

    detail::forEachContentLine(blocks, [&](const char* p, const char* end) {
        if (!formKnown) {
            formKnown = true;
            if (*p == 'p') {
                const char* eol = detail::lineEnd(p, end);
                const char* last = eol;
                while (last != p && last[-1] == '\r') --last;
                std::string_view numbers[3];
                if (!detail::matchHeader(p, last, "p wcnf ", numbers)) {
                    throw std::runtime_error("content starts before the header");
                }
                if constexpr (Strict) {
                    headerVariables = detail::headerCount(numbers[0]);
                    headerClauses = detail::headerCount(numbers[1]);
                }
                top = std::string(numbers[2]);
                headerForm = true;
                return eol + 1;
            }
        }
        if (clauseStart) {
            p = detail::skipBlanks(p);
            const char* token = p;
            while (!detail::isBlank(*p) && *p != '\n') ++p;
            const std::string_view text(token, static_cast<std::size_t>(p - token));
            if (text == top) {
                weight = hard;
            } else {
                weight.template emplace<0>(softWeight(text));
            }
            clauseStart = false;
        }
        return detail::forEachInteger<std::int64_t>(p, onInteger);
    });
    if constexpr (Strict) {
        if (!clauseStart || !clause.empty()) detail::throwMissingFinalZero();
        if (headerForm) {
            detail::checkHeaderCount("variables", headerVariables, checker.largestVariable());
            detail::checkHeaderCount("clauses", headerClauses, checker.clausesEnded());
        }
    }
}

// Refuses weights whose top weight (their sum + 1) would wrap.
void checkTopWeightFits(const WcnfFormula& formula) {
    std::uint64_t sum = 0;
    for (const auto& soft : formula.soft_clauses()) {
        if (__builtin_add_overflow(sum, soft.first, &sum) ||
            sum == std::numeric_limits<std::uint64_t>::max()) {
            throw std::invalid_argument(
                "The soft weights sum to 2^64 - 1 or more: the top weight does not fit in 64 bits");
        }
    }
}

std::int32_t clauseCount(const WcnfFormula& formula) {
    return static_cast<std::int32_t>(formula.soft_clauses().size() + formula.hard_clauses().size());
}

void putSoftClauses(detail::TextOutput& out, const WcnfFormula& formula) {
    for (const auto& [weight, clause] : formula.soft_clauses()) {
        out.putNumber(weight);
        out.put(' ');
        out.putClause(clause);
    }
}

}  // namespace

void loadWcnf(const std::filesystem::path& path, WClauseContainer& container, bool strict) {
    file_formats::FileReader reader(path);
    if (strict) {
        readWcnf<true>(reader, container);
    } else {
        readWcnf<false>(reader, container);
    }
}

void writeOriginalWcnf(const WcnfFormula& formula, const std::filesystem::path& path,
                       file_formats::CompressionFormat compression) {
    checkTopWeightFits(formula);
    file_formats::FileWriter writer(path, compression);
    detail::TextOutput out(writer);
    const std::uint64_t top = formula.total_weight() + 1;
    out.put("p wcnf ");
    out.putNumber(formula.max_var());
    out.put(' ');
    out.putNumber(clauseCount(formula));
    out.put(' ');
    out.putNumber(top);
    out.put('\n');
    putSoftClauses(out, formula);
    for (const Clause& clause : formula.hard_clauses()) {
        out.putNumber(top);
        out.put(' ');
        out.putClause(clause);
    }
    out.finish();
}

void writeRevisedWcnf(const WcnfFormula& formula, const std::filesystem::path& path,
                      file_formats::CompressionFormat compression) {
    file_formats::FileWriter writer(path, compression);
    detail::TextOutput out(writer);
    putSoftClauses(out, formula);
    for (const Clause& clause : formula.hard_clauses()) {
        out.put("h ");
        out.putClause(clause);
    }
    out.finish();
}

}  // namespace Korvanel::dimacs
