#include "core/files/dimacs_cnf.hpp"

#include "core/files/dimacs_scanner.hpp"
#include "core/files/dimacs_text.hpp"
#include "core/files/file_reader.hpp"
#include "core/files/header_matcher.hpp"
#include "core/files/literal_checker.hpp"
#include "core/files/reader_thread.hpp"
#include "core/files/text_output.hpp"

#include <stdexcept>
#include <string>

namespace Korvanel::dimacs {

namespace {

using detail::LineKind;

[[noreturn]] void throwMissingHeader() { throw detail::TextError<std::runtime_error>("Missing header"); }

class StrictCnfReader {
public:
    static constexpr bool kWeighted = false;

    explicit StrictCnfReader(ClauseContainer& container) : container_(container) {}

    LineKind startLine(char first, bool indented) {
        if (!indented && first == 'c') return LineKind::Skip;
        if (!indented && first == 'p') {
            header_.reset();
            return LineKind::Header;
        }
        if (!headerSeen_) throwMissingHeader();
        return LineKind::Integers;
    }

    // A line that is not a header is a clause line starting with 'p'.
    void headerPiece(const char* begin, const char* end) {
        if (!header_.feed(begin, end)) notAHeader();
    }

    void headerEnd() {
        if (!header_.matched()) notAHeader();
        headerVariables_ = detail::headerCount(header_.number(0));
        headerClauses_ = detail::headerCount(header_.number(1));
        headerSeen_ = true;
    }

    void integer(std::int64_t literal) {
        if (literal != 0) {
            checker_.add(clause_, literal);
            clause_.push_back(literal);
        } else {
            container_.add_clause(clause_);
            checker_.endClause(clause_);
            clause_.clear();
        }
    }

    void finish() const {
        if (!headerSeen_) throwMissingHeader();
        if (!clause_.empty()) detail::throwMissingFinalZero();
        detail::checkHeaderCount("variables", headerVariables_, checker_.largestVariable());
        detail::checkHeaderCount("clauses", headerClauses_, checker_.clausesEnded());
    }

private:
    [[noreturn]] void notAHeader() const {
        if (!headerSeen_) throwMissingHeader();
        detail::throwInvalidCharacter();
    }

    ClauseContainer& container_;
    detail::HeaderMatcher header_{"p cnf ", 2};
    bool headerSeen_ = false;
    std::uint64_t headerVariables_ = 0;
    std::uint64_t headerClauses_ = 0;
    Clause clause_;
    detail::LiteralChecker checker_;
};

// Skips the checks of the format but takes the clauses as the strict reader
// does: a text it cannot take whole fails with the strict reader's error.
class LenientCnfReader {
public:
    static constexpr bool kWeighted = false;

    explicit LenientCnfReader(ClauseContainer& container) : container_(container) {}

    static LineKind startLine(char first, bool indented) {
        return !indented && (first == 'c' || first == 'p') ? LineKind::Skip : LineKind::Integers;
    }

    void headerPiece(const char*, const char*) {}
    void headerEnd() {}

    void integer(std::int64_t literal) {
        if (literal != 0) {
            clause_.push_back(literal);
        } else {
            container_.add_clause(clause_);
            clause_.clear();
        }
    }

    void finish() const {
        if (!clause_.empty()) detail::throwMissingFinalZero();
    }

private:
    ClauseContainer& container_;
    Clause clause_;
};

}  // namespace

void loadCnf(const std::filesystem::path& path, ClauseContainer& container, bool strict,
             const file_formats::CallerHooks& caller) {
    file_formats::FileReader file = detail::openUnlocked(path, caller);
    detail::readInto<ClauseContainer>(file, container, caller, [&](ClauseContainer& into) {
        if (strict) {
            detail::readDimacs<StrictCnfReader>(file, into);
        } else {
            detail::readDimacs<LenientCnfReader>(file, into);
        }
    });
}

void writeCnf(const CnfFormula& formula, const std::filesystem::path& path,
              file_formats::CompressionFormat compression, const file_formats::CallerHooks& caller) {
    // The formula as it is now: the caller's lock is released while the file
    // is opened and while a full buffer is written, and the formula may grow
    // meanwhile, so its clauses are taken by index up to the count read here.
    const std::vector<Clause>& clauses = formula.clauses();
    const std::size_t count = clauses.size();
    const std::uint64_t maxVar = formula.max_var();
    const std::int32_t declared = formula.num_clauses();
    detail::refuseZeroLiterals(clauses, "clause");
    detail::TextOutput out(path, compression, caller);
    out.put("p cnf ");
    out.putNumber(maxVar);
    out.put(' ');
    out.putNumber(declared);
    out.put('\n');
    for (std::size_t i = 0; i < count; ++i) out.putClause(clauses[i]);
    out.finish();
}

}  // namespace Korvanel::dimacs
