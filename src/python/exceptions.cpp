#include "python/exceptions.hpp"

#include <korvanel/exceptions.hpp>

#include <cstring>
#include <exception>
#include <filesystem>
#include <new>
#include <stdexcept>

namespace nb = nanobind;

namespace {

// Raises `type` with `message`. A native message may hold bytes that are not
// UTF-8 (a file name, a token read from a file): each such byte is shown as
// \xNN, so that the intended exception arrives instead of a decoding error.
void raise_with_message(PyObject *type, const char *message) {
    PyObject *text = PyUnicode_DecodeUTF8(message, static_cast<Py_ssize_t>(std::strlen(message)),
                                          "backslashreplace");
    if (text == nullptr) return;  // out of memory: that error stays set
    PyErr_SetObject(type, text);
    Py_DECREF(text);
}

template <typename Native>
void translate_native(const std::exception_ptr &error, void *type) {
    try {
        std::rethrow_exception(error);
    } catch (const Native &e) {
        raise_with_message(static_cast<PyObject *>(type), e.what());
    }
}

// The binding layer's standard translation (tried after the module's own
// classes), with the same Python classes.
void translate_standard(const std::exception_ptr &error, void *) {
    try {
        std::rethrow_exception(error);
    } catch (const std::bad_alloc &e) {
        raise_with_message(PyExc_MemoryError, e.what());
    } catch (const std::domain_error &e) {
        raise_with_message(PyExc_ValueError, e.what());
    } catch (const std::invalid_argument &e) {
        raise_with_message(PyExc_ValueError, e.what());
    } catch (const std::length_error &e) {
        raise_with_message(PyExc_ValueError, e.what());
    } catch (const std::out_of_range &e) {
        raise_with_message(PyExc_IndexError, e.what());
    } catch (const std::range_error &e) {
        raise_with_message(PyExc_ValueError, e.what());
    } catch (const std::overflow_error &e) {
        raise_with_message(PyExc_OverflowError, e.what());
    } catch (const std::exception &e) {
        raise_with_message(PyExc_RuntimeError, e.what());
    }
}

// Creates the exception class `name` in `module` (qualified by the module's
// name) and registers its translator; the class lives as long as the process.
template <typename Native>
void define_exception(nb::module_ &module, const char *name, PyObject *base) {
    const nb::str qualified = nb::str("{}.{}").format(module.attr("__name__"), name);
    nb::object type = nb::steal(PyErr_NewException(qualified.c_str(), base, nullptr));
    if (!type.is_valid()) throw nb::python_error();
    module.attr(name) = type;
    nb::register_exception_translator(&translate_native<Native>, type.release().ptr());
}

}  // namespace

void define_plugin_exceptions(nb::module_ &module) {
    // Registered first, so tried after every class of the module.
    nb::register_exception_translator(&translate_standard);
    define_exception<Korvanel::UnsupportedMethodException>(module, "UnsupportedMethodException", PyExc_Exception);
    define_exception<Korvanel::NotSolvedException>(module, "NotSolvedException", PyExc_Exception);
    define_exception<Korvanel::UnsatisfiableException>(module, "UnsatisfiableException", PyExc_Exception);
}

void define_filesystem_error(nb::module_ &module) {
    define_exception<std::filesystem::filesystem_error>(module, "FilesystemError", PyExc_OSError);
}
