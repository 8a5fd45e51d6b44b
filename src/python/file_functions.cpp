#include "python/file_functions.hpp"

#include "core/files/dimacs_cnf.hpp"
#include "core/files/dimacs_wcnf.hpp"
#include "python/interpreter_hooks.hpp"
#include "python/trampolines/lent_formula.hpp"

#include <nanobind/stl/filesystem.h>
#include <nanobind/stl/string.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace nb = nanobind;
using namespace nb::literals;
using Korvanel::file_formats::CompressionFormat;

namespace {

// What both readers accept, and their arguments.
constexpr const char *kLoadDocTail =
    "The file can be plain text, or compressed using GZIP, ZSTD, XZ and BZIP2.\n"
    "\n"
    "In strict mode the reader checks for duplicated literals, opposite literals, the presence of a "
    "header and the validity of the header.\n"
    "\n"
    "Args:\n"
    "    filename: The path to the instance; compressed instances are supported.\n"
    "    container: Where the clauses are added.\n"
    "    strict: Verify that the loaded formula conforms to the DIMACS format.";

constexpr const char *kLoadCnfDocHead =
    "Read a CNF from a file into a CnfContainer.\n"
    "\n"
    "The file starts with the header line \"p cnf <numvars> <numclauses>\", followed by the clauses: "
    "integers separated by spaces, with a 0 at the end of each clause and a minus sign for a negated "
    "variable.\n"
    "\n";

constexpr const char *kLoadWcnfDocHead =
    "Read a WCNF from a file into a WClauseContainer.\n"
    "\n"
    "**Original format**\n"
    "\n"
    "A header line \"p wcnf ${nvars} ${nclauses} ${maxweight}\", then each clause as a weight followed by "
    "its literals and 0; a clause may span several lines, and lines starting with `c` are comments. "
    "Clauses whose weight is the header's top weight are hard:\n"
    "\n"
    "    p wcnf 2 3 2\n"
    "    2 1 2 0\n"
    "    2 -1 0\n"
    "    1 -2 0\n"
    "\n"
    "**Revised format**\n"
    "\n"
    "No p line; hard clauses are marked with `h` instead of the top weight:\n"
    "\n"
    "    h 1 2 0\n"
    "    h -1 0\n"
    "    1 -2 0\n"
    "\n";

using korvanel_python::InterpreterHooks;

// The reading runs without the interpreter lock; the clauses reach the
// container, which may be a Python object, with the lock held.
void load_cnf(const std::filesystem::path &filename, Korvanel::ClauseContainer &container, bool strict) {
    Korvanel::dimacs::loadCnf(filename, container, strict, InterpreterHooks());
}

void load_wcnf(const std::filesystem::path &filename, Korvanel::WClauseContainer &container, bool strict) {
    Korvanel::dimacs::loadWcnf(filename, container, strict, InterpreterHooks());
}

// The hooks of a write of `formula`. A formula lent to a Python method may be
// freed by its owner once the call ends, which can happen on another thread
// whenever the write lets the interpreter lock go: where it takes the lock back,
// the write ends with the lent formula's RuntimeError instead of reading on.
class FormulaWriteHooks final : public InterpreterHooks {
public:
    explicit FormulaWriteHooks(const Korvanel::CnfFormula &formula) : formula_(formula) {}

    void checkObjectsReadable() const override { korvanel_python::formula_shown(formula_); }

private:
    const Korvanel::CnfFormula &formula_;
};

void write_cnf(const Korvanel::CnfFormula &formula, const std::filesystem::path &filepath,
               CompressionFormat compression) {
    Korvanel::dimacs::writeCnf(korvanel_python::formula_shown(formula), filepath, compression,
                               FormulaWriteHooks(formula));
}

void write_wcnf(const Korvanel::WcnfFormula &formula, const std::filesystem::path &filepath,
                CompressionFormat compression, const std::string &format) {
    if (format == "revised")
        Korvanel::dimacs::writeRevisedWcnf(formula, filepath, compression, InterpreterHooks());
    else if (format == "original")
        Korvanel::dimacs::writeOriginalWcnf(formula, filepath, compression, InterpreterHooks());
    else
        throw std::invalid_argument("Invalid format");
}

}  // namespace

void define_load_functions(nb::module_ &module) {
    module.def("load_cnf", &load_cnf, "filename"_a, "container"_a, "strict"_a = true,
               (std::string(kLoadCnfDocHead) + kLoadDocTail).c_str());
    module.def("load_wcnf", &load_wcnf, "filename"_a, "container"_a, "strict"_a = true,
               (std::string(kLoadWcnfDocHead) + kLoadDocTail).c_str());
}

void define_write_functions(nb::module_ &module) {
    module.def("write_cnf", &write_cnf, "formula"_a, "filepath"_a,
               "compression"_a = CompressionFormat::NONE);
    module.def("write_wcnf", &write_wcnf, "formula"_a, "filepath"_a, "compression"_a = CompressionFormat::NONE,
               "format"_a = "revised");
}
