#pragma once

#include "core/files/caller_hooks.hpp"
#include "core/files/compression_format.hpp"
#include "korvanel/clause_container.hpp"
#include "korvanel/cnf_formula.hpp"

#include <filesystem>

namespace Korvanel::dimacs {

// Reads a DIMACS CNF file (plain or compressed) and passes every clause to
// `container.add_clause`, in file order. Strict reading checks the header,
// repeated and opposite literals within a clause, the header's counts and the
// final 0; lenient reading only extracts the clauses. On an error the clauses
// already passed stay in the container. Waits for input run `caller`'s
// interruption checks.
void loadCnf(const std::filesystem::path& path, ClauseContainer& container, bool strict,
             const file_formats::CallerHooks& caller = file_formats::noCallerHooks());

// Writes `formula` as DIMACS CNF with the given compression; raises
// std::runtime_error naming the file when the write fails. A write that fails
// or is interrupted leaves no file that passes for complete (FileWriter). A
// formula holding the literal 0 is refused (std::invalid_argument) before the
// file is touched. The path is looked up, and the file created, written and
// closed, with `caller`'s lock released.
void writeCnf(const CnfFormula& formula, const std::filesystem::path& path,
              file_formats::CompressionFormat compression,
              const file_formats::CallerHooks& caller = file_formats::noCallerHooks());

}  // namespace Korvanel::dimacs
