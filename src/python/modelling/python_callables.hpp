#pragma once

// Native generators and transformers that call a Python callable.
//
// Each invocation takes the interpreter lock, calls the object, and converts
// its result. A Python exception raised by the call propagates unchanged. A
// result that is no Bool (for a generator) or no Boolean expression (for a
// transformer) fails with std::bad_cast; None or an object holding no node
// is a runtime error naming that result, so no empty node ever reaches
// native code.

#include <nanobind/nanobind.h>

#include "expressions/expression.hpp"

// Both keep a strong reference to the callable, released under the
// interpreter lock when the last copy of the native function goes.
NewAuxFn wrapNewAuxFn(nanobind::handle callable);
CnfTransformer wrapCnfTransformer(nanobind::handle callable);

// Makes wrapCnfTransformer give the native transformer itself for the
// one-argument to_cnf function object, which calls exactly that (so that
// add_to_container can recognise it).
void recognizeFullCnfFunction(nanobind::handle to_cnf);
