/*
 * Runs a callable on a new POSIX thread with a chosen stack size. runWithStack passes runTask a
 * Task holding the body and an empty exception slot, joins the thread, then rethrows whatever
 * runTask stored.
 */
#include "stack_thread.hpp"

#include <pthread.h>

#include <exception>
#include <stdexcept>

namespace {

struct Task {
    const std::function<void()>* body;
    std::exception_ptr error;
};

void* runTask(void* argument) {
    auto* task = static_cast<Task*>(argument);
    try {
        (*task->body)();
    } catch (...) {
        // An exception leaving the thread function would end the program, so it is kept here for
        // the joining caller to rethrow.
        task->error = std::current_exception();
    }
    return nullptr;
}

}  // namespace

void runWithStack(std::size_t stack_bytes, const std::function<void()>& body) {
    Task task{&body, nullptr};
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, stack_bytes);
    pthread_t thread;
    int const started = pthread_create(&thread, &attributes, runTask, &task);
    pthread_attr_destroy(&attributes);
    if (started != 0) throw std::runtime_error("cannot start a thread");
    pthread_join(thread, nullptr);
    if (task.error) std::rethrow_exception(task.error);
}
