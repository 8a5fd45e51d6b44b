#include "core/files/dimacs_cnf.hpp"

#include "core/files/dimacs_text.hpp"
#include "core/files/file_reader.hpp"
#include "core/files/file_writer.hpp"
#include "core/files/literal_checker.hpp"
#include "core/files/text_blocks.hpp"
#include "core/files/text_output.hpp"

#include <stdexcept>
#include <string>

namespace Korvanel::dimacs {

namespace {

using detail::TextBlocks;

void readCnfStrict(file_formats::FileReader& reader, ClauseContainer& container) {
    TextBlocks blocks(reader, /*dropCarriageReturns=*/true);
    bool headerSeen = false;
    std::uint64_t headerVariables = 0;
    std::uint64_t headerClauses = 0;
    Clause clause;
    detail::LiteralChecker checker;

    const auto onInteger = [&](std::int64_t literal) {
        if (literal != 0) {
            checker.add(clause, literal);
            clause.push_back(literal);
        } else {
            container.add_clause(clause);
            checker.endClause(clause);
            clause.clear();
        }
    };

    detail::forEachContentLine(blocks, [&](const char* p, const char* end) {
        if (*p == 'p') {
            const char* eol = detail::lineEnd(p, end);
            std::string_view numbers[2];
            if (detail::matchHeader(p, eol, "p cnf ", numbers)) {
                headerVariables = detail::headerCount(numbers[0]);
                headerClauses = detail::headerCount(numbers[1]);
                headerSeen = true;
                return eol + 1;
            }
        }
        if (!headerSeen) throw std::runtime_error("Missing header");
        return detail::forEachInteger<std::int64_t>(p, onInteger);
    });
    if (!headerSeen) throw std::runtime_error("Missing header");
    if (!clause.empty()) detail::throwMissingFinalZero();
    detail::checkHeaderCount("variables", headerVariables, checker.largestVariable());
    detail::checkHeaderCount("clauses", headerClauses, checker.clausesEnded());
}

void readCnfLenient(file_formats::FileReader& reader, ClauseContainer& container) {
    TextBlocks blocks(reader, /*dropCarriageReturns=*/false);
    Clause clause;
    const auto onInteger = [&](std::int64_t literal) {
        if (literal != 0) {
            clause.push_back(literal);
        } else {
            container.add_clause(clause);
            clause.clear();
        }
    };
    detail::forEachContentLine(blocks, [&](const char* p, const char* end) {
        if (*p == 'p') return detail::lineEnd(p, end) + 1;
        return detail::forEachInteger<std::int32_t>(p, onInteger);
    });
}

}  // namespace

void loadCnf(const std::filesystem::path& path, ClauseContainer& container, bool strict) {
    file_formats::FileReader reader(path);
    if (strict) {
        readCnfStrict(reader, container);
    } else {
        readCnfLenient(reader, container);
    }
}

void writeCnf(const CnfFormula& formula, const std::filesystem::path& path,
              file_formats::CompressionFormat compression) {
    file_formats::FileWriter writer(path, compression);
    detail::TextOutput out(writer);
    out.put("p cnf ");
    out.putNumber(formula.max_var());
    out.put(' ');
    out.putNumber(formula.num_clauses());
    out.put('\n');
    for (const Clause& clause : formula.clauses()) out.putClause(clause);
    out.finish();
}

}  // namespace Korvanel::dimacs
