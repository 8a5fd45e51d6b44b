#pragma once

// A C++ exception needs the runtime's per-thread exception state, which the
// dynamic loader allocates at its first use on each thread; if memory has run
// out by then, the process ends instead of raising MemoryError. The modelling
// functions that allocate much make that state ready when they are entered.

// A call guard (nanobind::call_guard) that makes the calling thread's
// exception state ready.
struct ExceptionStateReady {
    ExceptionStateReady() noexcept;
};

// At import, on the importing thread: one exception thrown and caught, so
// that everything a throw needs is in place before memory can run out.
void prepareExceptionHandling();
