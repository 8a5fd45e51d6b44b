#pragma once

#include <nanobind/nanobind.h>

// The Python classes of the plug-in interfaces, each with its factories,
// its Python-overridable constructor (below Plugin) and its operations.
void define_plugin_class(nanobind::module_ &module);
void define_clause_container_class(nanobind::module_ &module);
void define_sat_solver_classes(nanobind::module_ &module);
void define_propagator_class(nanobind::module_ &module);
void define_learner_class(nanobind::module_ &module);
void define_pb_to_cnf_encoder_class(nanobind::module_ &module);
void define_cnf_to_pb_decoder_class(nanobind::module_ &module);
void define_wclause_container_class(nanobind::module_ &module);
void define_maxsat_solver_classes(nanobind::module_ &module);
