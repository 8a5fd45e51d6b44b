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
    std::uint64_t largest = 0;
    std::uint64_t clausesRead = 0;

    const auto onInteger = [&](std::int64_t literal) {
        if (literal != 0) {
            const std::uint64_t variable = detail::magnitude(literal);
            checker.add(clause, literal, variable);
            clause.push_back(literal);
            if (variable > largest) largest = variable;
        } else {
            container.add_clause(clause);
            checker.endClause(clause);
            clause.clear();
            ++clausesRead;
        }
    };

    const char* p;
    const char* end;
    while (blocks.next(p, end)) {
        while (p != end) {
            const char first = *p;
            if (first == '\n') {
                ++p;
                continue;
            }
            if (first == 'c') {
                p = detail::lineEnd(p, end) + 1;
                continue;
            }
            if (first == 'p') {
                const char* eol = detail::lineEnd(p, end);
                std::string_view numbers[2];
                if (detail::matchHeader(p, eol, "p cnf ", numbers)) {
                    headerVariables = detail::headerCount(numbers[0]);
                    headerClauses = detail::headerCount(numbers[1]);
                    headerSeen = true;
                    p = eol + 1;
                    continue;
                }
            }
            if (!headerSeen) throw std::runtime_error("Missing header");
            p = detail::forEachInteger<std::int64_t>(p, onInteger);
        }
    }
    if (!headerSeen) throw std::runtime_error("Missing header");
    if (!clause.empty()) detail::throwMissingFinalZero();
    detail::checkHeaderCount("variables", headerVariables, largest);
    detail::checkHeaderCount("clauses", headerClauses, clausesRead);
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
    const char* p;
    const char* end;
    while (blocks.next(p, end)) {
        while (p != end) {
            const char first = *p;
            if (first == '\n') {
                ++p;
            } else if (first == 'c' || first == 'p') {
                p = detail::lineEnd(p, end) + 1;
            } else {
                p = detail::forEachInteger<std::int32_t>(p, onInteger);
            }
        }
    }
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
