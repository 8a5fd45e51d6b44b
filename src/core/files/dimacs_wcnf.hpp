#pragma once

#include "core/files/caller_hooks.hpp"
#include "core/files/compression_format.hpp"
#include "korvanel/wclause_container.hpp"
#include "korvanel/wcnf_formula.hpp"

#include <filesystem>

namespace Korvanel::dimacs {

// Reads a DIMACS WCNF file in the header form ("p wcnf" with a top weight) or
// the revised form (hard clauses behind "h") and passes every clause with its
// weight (TOP_WEIGHT for a hard one) to `container.add_clause`, in file order.
// Strict reading takes only plain decimal weights and also checks repeated
// and opposite literals within a clause, the header's counts and the final 0.
// On an error the clauses already passed stay in the container. Waits for
// input run `caller`'s interruption checks.
void loadWcnf(const std::filesystem::path& path, WClauseContainer& container, bool strict,
              const file_formats::CallerHooks& caller = file_formats::noCallerHooks());

// Header form; refuses (std::invalid_argument) a formula whose soft weights
// sum to 2^64 - 1 or more, since its top weight would not fit. Both forms
// refuse a formula holding the literal 0 (std::invalid_argument) before the
// file is touched, and write with `caller`'s lock released as writeCnf does.
void writeOriginalWcnf(const WcnfFormula& formula, const std::filesystem::path& path,
                       file_formats::CompressionFormat compression,
                       const file_formats::CallerHooks& caller = file_formats::noCallerHooks());

// Revised form.
void writeRevisedWcnf(const WcnfFormula& formula, const std::filesystem::path& path,
                      file_formats::CompressionFormat compression,
                      const file_formats::CallerHooks& caller = file_formats::noCallerHooks());

}  // namespace Korvanel::dimacs
