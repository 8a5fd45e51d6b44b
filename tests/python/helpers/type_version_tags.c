/* The interpreter's supply of type version tags, for tests of what happens when
   it runs out (which takes some 2^32 assignments without this helper):
     leave(n)           only the last n tags remain to be assigned
     version_tag(cls)   (the class's tag, whether the interpreter counts it valid) */
#define PY_SSIZE_T_CLEAN
#define Py_BUILD_CORE_MODULE 1
#include <Python.h>
#include "internal/pycore_interp.h"

static PyObject *leave(PyObject *module, PyObject *count) {
    unsigned long n = PyLong_AsUnsignedLong(count);
    if (PyErr_Occurred()) return NULL;
    if (n == 0 || n > 0xFFFFFFFFul) {
        PyErr_SetString(PyExc_ValueError, "from 1 to 2**32 - 1 tags can be left");
        return NULL;
    }
    /* Tags run up to 2^32 - 1; the counter at 0 means that none is left. */
    PyInterpreterState_Get()->types.next_version_tag = (unsigned int)(0x100000000ull - n);
    Py_RETURN_NONE;
}

static PyObject *version_tag(PyObject *module, PyObject *cls) {
    if (!PyType_Check(cls)) {
        PyErr_SetString(PyExc_TypeError, "a class is expected");
        return NULL;
    }
    PyTypeObject *type = (PyTypeObject *)cls;
    return Py_BuildValue("(IO)", type->tp_version_tag,
                         PyType_HasFeature(type, Py_TPFLAGS_VALID_VERSION_TAG) ? Py_True : Py_False);
}

static PyMethodDef methods[] = {
    {"leave", leave, METH_O, "Leaves only the last n type version tags to be assigned."},
    {"version_tag", version_tag, METH_O, "The version tag of a class and whether it is valid."},
    {NULL, NULL, 0, NULL},
};

static struct PyModuleDef module_definition = {
    PyModuleDef_HEAD_INIT, "_type_version_tags", NULL, 0, methods,
};

PyMODINIT_FUNC PyInit__type_version_tags(void) { return PyModuleDef_Init(&module_definition); }
