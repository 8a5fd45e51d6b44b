// Entry point of the extension module _korvanel_ext (multi-phase
// initialisation; several interpreters in one process are not supported).

#include "python/core_types.hpp"
#include "python/discovery.hpp"
#include "python/exceptions.hpp"
#include "python/file_functions.hpp"
#include "python/formulas.hpp"
#include "python/modelling/modelling_module.hpp"
#include "python/value_types.hpp"

#include <nanobind/nanobind.h>
#include <nanobind/stl/string.h>

#include <exception>
#include <string>

namespace nb = nanobind;

namespace {

void define_module(nb::module_ module) {
    // The binding layer aborts the process when it cannot create an
    // enumeration; a missing or broken enum module fails the import here instead.
    nb::module_::import_("enum");
    define_core_types(module);
    nb::set_leak_warnings(false);
    define_discovery_functions(module);
    define_cnf_formula(module);
    define_wcnf_formula(module);
    define_filesystem_error(module);
    define_load_functions(module);
    define_compression_format(module);
    define_write_functions(module);
    define_modelling_submodule(module, "modelling");
}

// The first module object of the process. The binding layer registers each
// type once per process, so a later import (after the module was removed from
// sys.modules) gets the names of the first one instead of defining them again.
// Deliberately never released: it must outlive the interpreter's shutdown.
PyObject *first_module = nullptr;

void share_first_module(nb::module_ module) {
    nb::dict names = nb::borrow<nb::dict>(PyModule_GetDict(first_module));
    for (auto [name, value] : names) {
        std::string key = nb::cast<std::string>(name);
        if (key.rfind("__", 0) != 0) nb::setattr(module, name, value);
    }
}

int exec_module(PyObject *module) {
    nb::detail::internals = NB_CALL(nb_module_init)(NB_DOMAIN_STR, module);
    if (!nb::detail::internals) return -1;
    try {
        if (first_module) {
            share_first_module(nb::borrow<nb::module_>(module));
            return 0;
        }
        define_module(nb::borrow<nb::module_>(module));
        Py_INCREF(module);
        first_module = module;
        return 0;
    } catch (nb::python_error &e) {
        e.restore();
        nb::chain_error(PyExc_ImportError, "Encountered an error while initializing the extension.");
    } catch (const std::exception &e) {
        PyErr_SetString(PyExc_ImportError, e.what());
    } catch (...) {
        PyErr_SetString(PyExc_ImportError, "Encountered an unknown error while initializing the extension.");
    }
    return -1;
}

PyObject *module_definition = nullptr;

// The module's types and its binding context belong to one interpreter. The
// interpreter refuses the import in an isolated sub-interpreter because of the
// definition's slot, but not in a legacy one, whose import would break the
// module of the main interpreter too; so every other interpreter is refused
// here, before anything is set up, with the interpreter's own message.
bool refuseOtherInterpreters() {
    if (PyInterpreterState_Get() == PyInterpreterState_Main()) return false;
    PyErr_SetString(PyExc_ImportError, "module _korvanel_ext does not support loading in subinterpreters");
    return true;
}

}  // namespace

extern "C" NB_EXPORT PyObject *PyInit__korvanel_ext(void) {
    if (refuseOtherInterpreters()) return nullptr;
    nb::detail::init_singletons();
    if (!nb::detail::nb_backend_init("_korvanel_ext")) return nullptr;
    if (!module_definition)
        module_definition =
            NB_CALL(module_new)("_korvanel_ext", nullptr, (void *) exec_module, NB_ABI_MINOR_TAG);
    return module_definition;
}
