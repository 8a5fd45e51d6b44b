#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "expressions/expression.hpp"

// The process-wide source of auxiliary names "aux_<n>" (numberedName of
// numbered_names.hpp): the default generator and every DimacsVariablePool
// draw from it, so no two of their auxiliaries ever share a name. Once every
// number has been given out it is a runtime error.
uint64_t nextAuxiliaryNumber();
// The first of `count` (at least 1) consecutive numbers drawn at once, or
// nothing (and nothing drawn) when a variable's name holds one of the next
// `count`; when fewer are left, a runtime error that draws none.
std::optional<uint64_t> nextAuxiliaryBlock(uint64_t count);

// Called for the name of every Bool made: a name that the source could give
// out later ("aux_" and the decimal digits of a number not drawn yet, as
// numberedName writes them) is skipped when the source reaches its number,
// so no auxiliary drawn afterwards takes the name of a variable made before
// it. Only those numbers are skipped: a name far ahead uses up nothing.
// Names that the source gave out are below it and change nothing.
void noteVariableName(std::string_view name);
// The same for the name "aux_<number>".
void noteAuxiliaryNumber(uint64_t number);

// A fresh Bool named by the process-wide counter.
std::shared_ptr<const Bool> defaultNewAux();

namespace expressions_detail {

// Moves the process-wide counter (tests use it to reach its end); numbers
// noted below it are dropped.
void setNextAuxiliaryNumber(uint64_t number);

// Calls a generator; an empty one is std::bad_function_call, one that gives
// no node is a runtime error.
std::shared_ptr<const Bool> drawAuxiliary(const NewAuxFn& new_aux_fn);

// Whether a generator is defaultNewAux, which never gives a name twice.
bool isDefaultGenerator(const NewAuxFn& new_aux_fn);

}  // namespace expressions_detail
