"""Conversions when memory runs out: MemoryError, and the interpreter goes on."""
import pytest

# Caps the address space near its current size and takes the heap up to a
# number of megabytes; give_back() returns the rest.
_LITTLE_MEMORY = """
import ctypes, resource, threading
from _korvanel_ext.modelling import Bool, DimacsVariablePool, add_to_container, to_cnf

libc = ctypes.CDLL(None)
libc.malloc.restype = ctypes.c_void_p
libc.malloc.argtypes = [ctypes.c_size_t]
libc.free.argtypes = [ctypes.c_void_p]
blocks = (ctypes.c_void_p * (1 << 20))()
taken = []

def leave_megabytes(megabytes):
    size = int(open("/proc/self/statm").read().split()[0]) * 4096
    resource.setrlimit(resource.RLIMIT_AS, (size + (16 << 20), resource.RLIM_INFINITY))
    count, request = 0, 1 << 20
    while request >= 8 and count < len(blocks):
        blocks[count] = libc.malloc(request)
        if blocks[count]:
            count += 1
        else:
            request //= 2
    for i in range(megabytes):
        libc.free(blocks[i])
    taken[:] = [megabytes, count]

def give_back():
    for i in range(*taken):
        libc.free(blocks[i])
    resource.setrlimit(resource.RLIMIT_AS, (resource.RLIM_INFINITY, resource.RLIM_INFINITY))
"""

_CONVERSION_WITHOUT_MEMORY = _LITTLE_MEMORY + """
xs = [Bool(f"x{i}") for i in range(1, 401)]
total = xs[0]
for x in xs[1:]:
    total = total + x
constraint = total <= 200

def convert():
    leave_megabytes(V["megabytes"])
    try:
        to_cnf(constraint)
        outcomes.append("completed")
    except MemoryError:
        outcomes.append("MemoryError")
    give_back()

outcomes = []
if V["thread"]:
    thread = threading.Thread(target=convert)
    thread.start()
    thread.join()
else:
    convert()
formula = k.CnfFormula()
add_to_container(constraint, to_cnf, formula, DimacsVariablePool())
out(outcomes=outcomes, clauses_after=formula.num_clauses())
"""


# A thread's first C++ exception needs thread-local state of the C++ runtime;
# were it allocated only then, with no memory left, the process would abort.
@pytest.mark.parametrize("thread, megabytes", [(False, 0), (True, 1), (True, 4)])
def test_conversion_out_of_memory_raises_memory_error(run_python, thread, megabytes):
    result = run_python(_CONVERSION_WITHOUT_MEMORY, thread=thread, megabytes=megabytes)
    assert result["outcomes"] == ["MemoryError"]
    assert result["clauses_after"] == 17929


_RELEASE_WITHOUT_MEMORY = _LITTLE_MEMORY + """
xs = [Bool(f"x{i}") for i in range(1, 2001)]
held = [xs[0]]
for x in xs[1:]:
    held[0] = held[0] & ~x

def release():
    leave_megabytes(0)
    held.clear()
    give_back()

thread = threading.Thread(target=release)
thread.start()
thread.join()
formula = k.CnfFormula()
add_to_container(xs[0] & xs[1], to_cnf, formula, DimacsVariablePool())
out(held=len(held), clauses_after=formula.num_clauses())
"""


# Dropping the last reference to an expression frees its nodes through
# thread-local state of the module, which must not be allocated only then.
def test_expression_dropped_without_memory_on_a_new_thread(run_python):
    assert run_python(_RELEASE_WITHOUT_MEMORY) == {"held": 0, "clauses_after": 2}
