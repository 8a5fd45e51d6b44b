/*
 * Reads and writes weighted DIMACS in two forms: one with a "p wcnf" header whose top weight marks
 * hard clauses, and a headerless one whose hard clauses start with "h". WcnfReader, driven by
 * DimacsScanner, decides the form at the first line that is not an unindented comment. It then
 * alternates between a clause's weight token and its literals, passing each finished clause with
 * its weight to the container. The writers take the clause counts first and refuse zero literals
 * before TextOutput opens the file. They then stream the clauses through it.
 */
#include "core/files/dimacs_wcnf.hpp"

#include "core/files/dimacs_scanner.hpp"
#include "core/files/dimacs_text.hpp"
#include "core/files/file_reader.hpp"
#include "core/files/header_matcher.hpp"
#include "core/files/literal_checker.hpp"
#include "core/files/reader_thread.hpp"
#include "core/files/text_output.hpp"
#include "core/files/weight_token.hpp"

#include <limits>
#include <stdexcept>
#include <string>
#include <utility>

namespace Korvanel::dimacs {

namespace {

using detail::LineKind;

// Leniently the checks of the format are skipped, but the clauses and weights
// are taken as strictly: a text that cannot be taken whole fails with the
// strict error.
template <bool Strict>
class WcnfReader {
public:
    static constexpr bool kWeighted = true;

    explicit WcnfReader(WClauseContainer& container) : container_(container) {}

    // formKnown_ is set at the first line that is not an unindented comment, so only that line can
    // be taken as a header.
    LineKind startLine(char first, bool indented) {
        if (!indented && first == 'c') return LineKind::Skip;
        if (!formKnown_) {
            formKnown_ = true;
            if (!indented && first == 'p') {
                header_.reset();
                return LineKind::Header;
            }
        }
        // clauseStart_ is true after a clause's closing 0, so a line that begins a new clause
        // starts with a weight token; a clause continued on a further line reads literals only.
        return clauseStart_ ? LineKind::Weight : LineKind::Integers;
    }

    void headerPiece(const char* begin, const char* end) {
        // Bytes the matcher refuses mean the first line began with 'p' without being a header,
        // which is reported as content before the header.
        if (!header_.feed(begin, end)) throwNotAHeader();
    }

    void headerEnd() {
        if (!header_.matched()) throwNotAHeader();
        // Lenient reading never converts the counts, so an oversized count passes there. The top
        // weight is kept in both modes because weight tokens are evaluated against it.
        if constexpr (Strict) {
            headerVariables_ = detail::headerCount(header_.number(0));
            headerClauses_ = detail::headerCount(header_.number(1));
        }
        top_ = header_.number(2);
        headerForm_ = true;
    }

    // A weight token lying wholly in one block is evaluated at once. One split across blocks is
    // gathered by token_ and valued at weightEnd.
    void weight(const char* begin, const char* end) {
        weight_ = detail::WeightToken::evaluate(begin, end, top_, Strict);
        clauseStart_ = false;
    }

    void weightPiece(const char* begin, const char* end) { token_.feed(begin, end); }

    void weightEnd() {
        weight_ = token_.value();
        token_.reset();
        clauseStart_ = false;
    }

    void integer(std::int64_t literal) {
        if (literal != 0) {
            if constexpr (Strict) checker_.add(clause_, literal);
            clause_.push_back(literal);
        } else {
            // Setting clauseStart_ makes the next line start with a weight. Integers that follow
            // this 0 on the same line become literals of the next clause and keep the current
            // weight_.
            container_.add_clause(clause_, weight_);
            if constexpr (Strict) checker_.endClause(clause_);
            clause_.clear();
            clauseStart_ = true;
        }
    }

    void finish() const {
        // An empty text, or one ending after a closing 0, leaves clauseStart_ true and clause_
        // empty. A weight not followed by a 0 leaves clauseStart_ false, which is also a missing
        // final zero.
        if (!clauseStart_ || !clause_.empty()) detail::throwMissingFinalZero();
        if constexpr (Strict) {
            // Only the header form has counts to compare; the headerless form skips this check
            // even when strict.
            if (headerForm_) {
                detail::checkHeaderCount("variables", headerVariables_, checker_.largestVariable());
                detail::checkHeaderCount("clauses", headerClauses_, checker_.clausesEnded());
            }
        }
    }

private:
    [[noreturn]] static void throwNotAHeader() {
        throw detail::TextError<std::runtime_error>("content starts before the header");
    }

    WClauseContainer& container_;
    detail::HeaderMatcher header_{"p wcnf ", 3};
    // Stays "h" unless a header replaces it with its third number as text.
    std::string top_ = "h";
    bool formKnown_ = false;
    bool headerForm_ = false;
    std::uint64_t headerVariables_ = 0;
    std::uint64_t headerClauses_ = 0;
    detail::WeightToken token_{top_, Strict};  // a weight token that runs across blocks
    Weight weight_{std::in_place_index<0>, 0};
    bool clauseStart_ = true;
    Clause clause_;
    detail::LiteralChecker checker_;
};

// Refuses weights whose top weight (their sum + 1) would wrap.
void checkTopWeightFits(const WcnfFormula& formula) {
    std::uint64_t sum = 0;
    for (const auto& soft : formula.soft_clauses()) {
        // Example: weights 2^63 and 2^63 - 1 sum to 2^64 - 1, and adding 1 for the top would wrap
        // to 0. So reaching the maximum is refused, like an addition that overflows.
        if (__builtin_add_overflow(sum, soft.first, &sum) ||
            sum == std::numeric_limits<std::uint64_t>::max()) {
            throw std::invalid_argument(
                "The soft weights sum to 2^64 - 1 or more: the top weight does not fit in 64 bits");
        }
    }
}

void refuseZeroLiterals(const WcnfFormula& formula) {
    // Soft clauses pair a weight with literals; this projection hands the checker only the
    // literals.
    const auto literals = [](const WcnfFormula::SoftClause& soft) -> const Clause& { return soft.second; };
    detail::refuseZeroLiterals(formula.soft_clauses(), "soft clause", literals);
    detail::refuseZeroLiterals(formula.hard_clauses(), "hard clause");
}

// The clauses of a formula when a write begins: the caller's lock is released
// while the file is opened and while a full buffer is written, and the formula
// may grow meanwhile, so its clauses are taken by index up to these counts.
struct WrittenClauses {
    explicit WrittenClauses(const WcnfFormula& formula)
        : soft(formula.soft_clauses().size()), hard(formula.hard_clauses().size()) {}
    std::size_t soft;
    std::size_t hard;
};

// Soft clauses, then hard clauses after `hardPrefix` (their weight token and
// a blank).
template <typename HardPrefix>
void putClauses(detail::TextOutput& out, const WcnfFormula& formula, WrittenClauses written,
                HardPrefix hardPrefix) {
    const std::vector<WcnfFormula::SoftClause>& soft = formula.soft_clauses();
    for (std::size_t i = 0; i < written.soft; ++i) {
        out.putNumber(soft[i].first);
        out.put(' ');
        out.putClause(soft[i].second);
    }
    const std::vector<Clause>& hard = formula.hard_clauses();
    for (std::size_t i = 0; i < written.hard; ++i) {
        hardPrefix();
        out.putClause(hard[i]);
    }
}

}  // namespace

void loadWcnf(const std::filesystem::path& path, WClauseContainer& container, bool strict,
              const file_formats::CallerHooks& caller) {
    file_formats::FileReader file = detail::openUnlocked(path, caller);
    // strict picks one reader instantiation; both share the scanner and differ only in the checks
    // that Strict compiles in.
    detail::readInto<WClauseContainer>(file, container, caller, [&](WClauseContainer& into) {
        if (strict) {
            detail::readDimacs<WcnfReader<true>>(file, into);
        } else {
            detail::readDimacs<WcnfReader<false>>(file, into);
        }
    });
}

void writeOriginalWcnf(const WcnfFormula& formula, const std::filesystem::path& path,
                       file_formats::CompressionFormat compression, const file_formats::CallerHooks& caller) {
    const WrittenClauses written(formula);
    const std::uint64_t maxVar = formula.max_var();
    // The top is the total weight plus one. It is written only after checkTopWeightFits has
    // refused soft weights whose sum would make it wrap.
    const std::uint64_t top = formula.total_weight() + 1;
    refuseZeroLiterals(formula);
    checkTopWeightFits(formula);
    detail::TextOutput out(path, compression, caller);
    out.put("p wcnf ");
    out.putNumber(maxVar);
    out.put(' ');
    // The clause count written is the sum of the taken soft and hard counts, not the formula's
    // current size.
    out.putNumber(static_cast<std::int32_t>(written.soft + written.hard));
    out.put(' ');
    out.putNumber(top);
    out.put('\n');
    // In the header form, each hard clause is marked by carrying the top weight itself as its
    // weight.
    putClauses(out, formula, written, [&] {
        out.putNumber(top);
        out.put(' ');
    });
    out.finish();
}

void writeRevisedWcnf(const WcnfFormula& formula, const std::filesystem::path& path,
                      file_formats::CompressionFormat compression, const file_formats::CallerHooks& caller) {
    const WrittenClauses written(formula);
    refuseZeroLiterals(formula);
    detail::TextOutput out(path, compression, caller);
    // The revised form has no header line: soft clauses keep their weights, and each hard clause
    // starts with "h".
    putClauses(out, formula, written, [&] { out.put("h "); });
    out.finish();
}

}  // namespace Korvanel::dimacs
