/*
 * Tests the process-wide interrupt watch. watchForInterrupt starts a watcher thread, or joins one
 * that is already running, and the watcher turns SIGINT or SIGTERM into a single interrupt() call
 * on the solver. stopWatchingForInterrupt ends the watch, and takeReceivedSignal returns the
 * recorded outcome and clears it. Each test body runs through RunInChild, and the first test
 * expects no handler to be installed at the start of every case. FakeSolver records each
 * interrupt() call, the thread it ran on and that thread's signal mask. Helpers read
 * /proc/self/status and lower descriptor and address-space limits so that set-up fails on demand.
 */
#include "core/signals/interrupt_watch.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/resource.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "korvanel/korvanel.hpp"
#include "interface_stubs.hpp"
#include "test_support.hpp"

namespace {

using namespace Korvanel;
using namespace Korvanel::Core::signals;
using korvanel_test::RunInChild;
using namespace std::chrono_literals;

// A solver whose solve() is simulated by the test; interrupt() is counted and
// can be slowed down or made to fail.
class FakeSolver : public korvanel_test::StubSatSolver<NonIncrSatSolver> {
public:
    // Checks the mask and the thread before anything else, so a slow or failing call is still
    // classified. The count rises under the mutex before waiters are woken.
    void interrupt() override {
        sigset_t mask;
        // With a null new set, pthread_sigmask only reads the calling thread's current mask.
        pthread_sigmask(SIG_BLOCK, nullptr, &mask);
        // Counts a call if either signal could still be delivered to the thread running
        // interrupt().
        if (!sigismember(&mask, SIGINT) || !sigismember(&mask, SIGTERM)) unblockedCalls.fetch_add(1);
        if (std::this_thread::get_id() == creator) sameThreadCalls.fetch_add(1);
        // The sleep comes before the count rises, so awaitCalls returns only after the simulated
        // slow interrupt has finished.
        if (delay.count() > 0) std::this_thread::sleep_for(delay);
        {
            std::lock_guard<std::mutex> lock(mutex);
            ++calls;
        }
        changed.notify_all();
        // Throws only after counting and notifying, so awaitCalls still succeeds for a failing
        // solver.
        if (failing) throw std::runtime_error("interrupt broke");
    }

    // Waits until interrupt() has been called `count` times in all.
    bool awaitCalls(int count, std::chrono::milliseconds timeout = 10s) {
        std::unique_lock<std::mutex> lock(mutex);
        // The predicate covers calls made before the wait began and spurious wakeups. The result
        // is false on timeout.
        return changed.wait_for(lock, timeout, [&] { return calls >= count; });
    }

    int callCount() {
        std::lock_guard<std::mutex> lock(mutex);
        return calls;
    }

    // Set by a test before the watch starts. They are read on the watcher thread.
    std::chrono::milliseconds delay{0};
    bool failing = false;
    // Atomic because the watcher thread writes these counters and the test thread reads them.
    std::atomic<int> unblockedCalls{0};
    std::atomic<int> sameThreadCalls{0};

private:
    // Captured at construction on the test thread, so any interrupt() run on that thread is
    // counted as same-thread.
    std::thread::id creator = std::this_thread::get_id();
    std::mutex mutex;
    std::condition_variable changed;
    int calls = 0;
};

// Keeps the default interrupt(), which is unsupported.
using SolverWithoutInterrupt = korvanel_test::StubMaxSatSolver<NonIncrMaxSatSolver>;

// VmSize is reported in kB. For "VmSize:   123456 kB", stoull skips the spaces and stops at " kB",
// giving 123456. Returns 0 if the line is absent.
rlim_t CurrentAddressSpaceKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmSize:", 0) == 0) return std::stoull(line.substr(7));
    }
    return 0;
}

// Returns -1 when the Threads line is missing, so the result never matches a real count.
int ThreadCount() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Threads:", 0) == 0) return std::stoi(line.substr(8));
    }
    return -1;
}

// Waits until the process has `count` threads, e.g. until a watcher has ended.
bool AwaitThreadCount(int count) {
    // Polls up to 10000 times with a 1 ms sleep between tries, which is at least ten seconds in
    // all.
    for (int i = 0; i < 10000; ++i) {
        if (ThreadCount() == count) return true;
        std::this_thread::sleep_for(1ms);
    }
    return false;
}

// Passing a null new action reads the installed handler without changing it.
void (*HandlerOf(int signal))(int) {
    struct sigaction current {};
    sigaction(signal, nullptr, &current);
    return current.sa_handler;
}

// ASSERT in a void helper only returns from this helper on failure. The caller keeps running.
void SendToProcess(int signal) { ASSERT_EQ(kill(getpid(), signal), 0); }

// One watched solve during which `during` runs; returns the outcome.
template <class Solver, class During>
SignalOutcome WatchedSolve(Solver& solver, During&& during) {
    // The outcome is taken only after the watch has stopped, which mirrors how a solve is wrapped.
    watchForInterrupt(solver);
    during();
    stopWatchingForInterrupt();
    return takeReceivedSignal();
}

// Table-driven. Each case runs in its own child, so the handlers are freshly absent every time.
TEST(InterruptWatch, TurnsEachSignalIntoOneInterruptAndAnOutcome) {
    struct Case {
        const char* name;
        int signal;  // 0: none; sent with kill() for SIGINT/SIGTERM, else relayed directly
        SignalOutcome expected;
    };
    const Case cases[] = {
        {"none", 0, SignalOutcome::NO_SIGNAL},
        {"SIGINT", SIGINT, SignalOutcome::INTERRUPTED},
        {"SIGTERM", SIGTERM, SignalOutcome::TERMINATED},
        {"SIGUSR1", SIGUSR1, SignalOutcome::UNKNOWN_SIGNAL},
        {"negative number", -5, SignalOutcome::UNKNOWN_SIGNAL},
        {"number above 15", 99, SignalOutcome::UNKNOWN_SIGNAL},
    };
    for (const Case& c : cases) {
        RunInChild([&] {
            for (int signal : {SIGINT, SIGTERM}) {
                EXPECT_NE(HandlerOf(signal), &relaySignal) << "handlers are installed only by the first watch";
            }

            FakeSolver solver;
            const SignalOutcome outcome = WatchedSolve(solver, [&] {
                if (c.signal == 0) return;
                // Only SIGINT and SIGTERM go through kill(). Any other number is handed to
                // relaySignal directly, because no handler for SIGUSR1 is installed here and kill
                // would apply its default action.
                if (c.signal == SIGINT || c.signal == SIGTERM) {
                    SendToProcess(c.signal);
                } else {
                    relaySignal(c.signal);
                }
                // Waiting for the call keeps the stop from racing ahead of the watcher's handling.
                EXPECT_TRUE(solver.awaitCalls(1));
            });
            EXPECT_EQ(outcome, c.expected) << c.name;
            // No signal means zero calls, and every other case expects exactly one.
            EXPECT_EQ(solver.callCount(), c.signal == 0 ? 0 : 1) << c.name;
            EXPECT_EQ(solver.unblockedCalls.load(), 0) << "the watcher must block SIGINT and SIGTERM";
            EXPECT_EQ(solver.sameThreadCalls.load(), 0) << "interrupt() runs on the watcher thread";
            // A take clears the outcome, so a second take finds nothing.
            EXPECT_EQ(takeReceivedSignal(), SignalOutcome::NO_SIGNAL);

            // After the watch ends, relaySignal stays installed for both signals, without
            // SA_RESTART.
            for (int signal : {SIGINT, SIGTERM}) {
                struct sigaction after {};
                sigaction(signal, nullptr, &after);
                EXPECT_EQ(after.sa_handler, &relaySignal);
                EXPECT_EQ(after.sa_flags & SA_RESTART, 0);
            }
        });
    }
}

TEST(InterruptWatch, SignalsWithoutAWaitingWatcherInterruptTheNextSolve) {
    RunInChild([] {
        FakeSolver first;
        // Two signals in one solve: one interrupt, the second waits in the pipe.
        EXPECT_EQ(WatchedSolve(first,
                               [&] {
                                   // The second signal is sent only after the first interrupt was
                                   // counted. The watcher has then finished its one interrupt for
                                   // this solve, so SIGTERM stays queued.
                                   SendToProcess(SIGINT);
                                   ASSERT_TRUE(first.awaitCalls(1));
                                   SendToProcess(SIGTERM);
                               }),
                  SignalOutcome::INTERRUPTED);
        EXPECT_EQ(first.callCount(), 1);

        FakeSolver second;
        // The next solve consumes the queued SIGTERM without any new signal being sent.
        EXPECT_EQ(WatchedSolve(second, [&] { EXPECT_TRUE(second.awaitCalls(1)); }), SignalOutcome::TERMINATED);

        // A signal between solves: nothing happens until the next watch.
        SendToProcess(SIGINT);
        FakeSolver third;
        EXPECT_EQ(WatchedSolve(third, [&] { EXPECT_TRUE(third.awaitCalls(1)); }), SignalOutcome::INTERRUPTED);
        // The earlier solvers received no extra calls from the later signals.
        EXPECT_EQ(first.callCount() + second.callCount(), 2);
    });
}

// A global, because the SIGUSR1 handler is a captureless lambda converted to a plain function
// pointer.
std::atomic<int> otherSignalsSeen{0};

TEST(InterruptWatch, OtherSignalsReachingTheWatcherDoNotEndTheWatch) {
    RunInChild([] {
        struct sigaction other {};
        other.sa_handler = [](int) { otherSignalsSeen.fetch_add(1); };
        sigemptyset(&other.sa_mask);
        other.sa_flags = 0;  // its interruptions of system calls are not restarted
        sigaction(SIGUSR1, &other, nullptr);
        FakeSolver solver;
        EXPECT_EQ(WatchedSolve(solver,
                               [&] {
                                   // Only the watcher can take SIGUSR1 now.
                                   sigset_t mask;
                                   sigemptyset(&mask);
                                   sigaddset(&mask, SIGUSR1);
                                   // Blocking SIGUSR1 in the test thread forces delivery onto
                                   // another thread. Repeated sends check that these interruptions
                                   // do not end the watch before SIGINT arrives.
                                   pthread_sigmask(SIG_BLOCK, &mask, nullptr);
                                   for (int i = 0; i < 20; ++i) {
                                       SendToProcess(SIGUSR1);
                                       std::this_thread::sleep_for(2ms);
                                   }
                                   SendToProcess(SIGINT);
                                   EXPECT_TRUE(solver.awaitCalls(1));
                               }),
                  SignalOutcome::INTERRUPTED);
        // Confirms the SIGUSR1 handler really ran. Otherwise the test would prove nothing.
        EXPECT_GT(otherSignalsSeen.load(), 0);
    });
}

TEST(InterruptWatch, ReportsAnInterruptThatFailsAndStillRecordsTheSignal) {
    RunInChild([] {
        ::testing::internal::CaptureStderr();
        // Its interrupt() is the unsupported default, so the watcher can only report the failure.
        SolverWithoutInterrupt unsupported;
        // There is no counter to await, so a fixed sleep gives the watcher time to handle SIGTERM.
        EXPECT_EQ(WatchedSolve(unsupported, [] { SendToProcess(SIGTERM); std::this_thread::sleep_for(50ms); }),
                  SignalOutcome::TERMINATED);
        FakeSolver failing;
        failing.failing = true;
        // awaitCalls succeeds even though interrupt() throws, because the call was counted first.
        EXPECT_EQ(WatchedSolve(failing, [&] { SendToProcess(SIGINT); failing.awaitCalls(1); }),
                  SignalOutcome::INTERRUPTED);
        const std::string errors = ::testing::internal::GetCapturedStderr();
        const std::string notImplemented = "'interrupt' method not implemented\n";
        const auto at = errors.find(notImplemented);
        EXPECT_NE(at, std::string::npos) << errors;
        // Searching again from at + 1 checks that the message appears exactly once.
        EXPECT_EQ(errors.find(notImplemented, at + 1), std::string::npos) << "reported once per signal";
        EXPECT_NE(errors.find("interrupt broke"), std::string::npos) << errors;
    });
}

TEST(InterruptWatch, AStopDuringHandlingDoesNotLeaveTheNextSolveUnwatched) {
    RunInChild([] {
        FakeSolver slow;
        // 200 ms is far longer than the 50 ms wait, so the stop is requested while interrupt() is
        // still running.
        slow.delay = 200ms;
        // The stop arrives while the watcher is still inside interrupt().
        EXPECT_EQ(WatchedSolve(slow, [] { SendToProcess(SIGINT); std::this_thread::sleep_for(50ms); }),
                  SignalOutcome::INTERRUPTED);
        FakeSolver next;
        EXPECT_EQ(WatchedSolve(next,
                               [&] {
                                   // The delay before the signal lets the new watcher start
                                   // waiting first.
                                   std::this_thread::sleep_for(50ms);
                                   SendToProcess(SIGINT);
                                   EXPECT_TRUE(next.awaitCalls(1));
                               }),
                  SignalOutcome::INTERRUPTED);
    });
}

// i % 3 == 0 picks the signalled solves: 0, 3, ..., 99, which is 34 of 100. Odd i sends SIGTERM
// and even i sends SIGINT. For example, i = 3 expects TERMINATED and i = 6 expects INTERRUPTED.
TEST(InterruptWatch, WatchesAHundredSolvesInARow) {
    RunInChild([] {
        FakeSolver solver;
        int expectedCalls = 0;
        for (int i = 0; i < 100; ++i) {
            const bool signalled = i % 3 == 0;
            const SignalOutcome outcome = WatchedSolve(solver, [&] {
                if (!signalled) return;
                SendToProcess(i % 2 ? SIGTERM : SIGINT);
                // The solver is reused, so the expected count accumulates across solves.
                EXPECT_TRUE(solver.awaitCalls(++expectedCalls));
            });
            const SignalOutcome expected = !signalled ? SignalOutcome::NO_SIGNAL
                                           : i % 2     ? SignalOutcome::TERMINATED
                                                       : SignalOutcome::INTERRUPTED;
            EXPECT_EQ(outcome, expected) << "solve " << i;
        }
        EXPECT_EQ(solver.callCount(), expectedCalls);
    }, 120s);
}

TEST(InterruptWatch, OverlappingCallsShareTheWatcherOfTheFirst) {
    RunInChild([] {
        FakeSolver first;
        FakeSolver second;
        watchForInterrupt(first);
        watchForInterrupt(second);  // a watch is running: no watcher of its own
        SendToProcess(SIGINT);
        EXPECT_TRUE(first.awaitCalls(1));
        // The call that stops first takes the outcome; the other finds nothing.
        stopWatchingForInterrupt();
        EXPECT_EQ(takeReceivedSignal(), SignalOutcome::INTERRUPTED);
        stopWatchingForInterrupt();
        EXPECT_EQ(takeReceivedSignal(), SignalOutcome::NO_SIGNAL);
        // The shared watcher serves only the first solver.
        EXPECT_EQ(second.callCount(), 0);

        // After both stops the watch is idle, and a new watch gets a working watcher.
        FakeSolver third;
        EXPECT_EQ(WatchedSolve(third, [&] { SendToProcess(SIGTERM); EXPECT_TRUE(third.awaitCalls(1)); }),
                  SignalOutcome::TERMINATED);
    });
}

TEST(InterruptWatch, ASignalRecordedBeforeAnEarlierOneIsTakenWaitsForAnotherTake) {
    RunInChild([] {
        // The baseline thread count, taken before any watcher exists.
        const int idle = ThreadCount();
        FakeSolver slow;
        watchForInterrupt(slow);
        SendToProcess(SIGINT);
        ASSERT_TRUE(slow.awaitCalls(1));
        // The watcher thread exits after handling its signal, although the watch has not been
        // stopped yet.
        ASSERT_TRUE(AwaitThreadCount(idle)) << "the watcher ends after a signal";
        // Its call has not taken the signal yet when the next solve's watcher records another.
        SendToProcess(SIGTERM);
        FakeSolver next;
        // Outcomes come out in recording order. This take yields the first watch's SIGINT, and the
        // SIGTERM waits.
        EXPECT_EQ(WatchedSolve(next, [&] { EXPECT_TRUE(next.awaitCalls(1)); }), SignalOutcome::INTERRUPTED);
        // This stop pairs with watchForInterrupt(slow).
        stopWatchingForInterrupt();
        EXPECT_EQ(takeReceivedSignal(), SignalOutcome::TERMINATED);
        EXPECT_EQ(takeReceivedSignal(), SignalOutcome::NO_SIGNAL);
    });
}

TEST(InterruptWatch, AChildForkedAmidAWatchHasAWatchOfItsOwn) {
    // At the fork the parent's watcher waits for a signal, or it is inside a
    // slow interrupt() while another thread's stop holds the watch to join it.
    for (const bool handling : {false, true}) {
        RunInChild([handling] {
            FakeSolver parentSolver;
            // 300 ms keeps the parent's watcher inside interrupt() past the fork at about 100 ms
            // in the handling case.
            parentSolver.delay = 300ms;
            watchForInterrupt(parentSolver);
            std::thread stopper;
            if (handling) {
                SendToProcess(SIGINT);
                std::this_thread::sleep_for(50ms);
                // On its own thread because the stop blocks until the slow interrupt() returns.
                stopper = std::thread(stopWatchingForInterrupt);
                std::this_thread::sleep_for(50ms);
            }
            // A fork copies only the calling thread, so the child cannot rely on the parent's
            // watcher.
            RunInChild([] {
                FakeSolver childSolver;
                EXPECT_EQ(WatchedSolve(childSolver, [&] {
                              SendToProcess(SIGINT);
                              EXPECT_TRUE(childSolver.awaitCalls(1));
                          }),
                          SignalOutcome::INTERRUPTED);
            }, 20s);
            if (handling) {
                // Joining ends the parent's watch. Its SIGINT outcome was recorded before the
                // fork.
                stopper.join();
            } else {
                // Neither the child's signal nor its stop reached this watcher.
                EXPECT_EQ(parentSolver.callCount(), 0);
                // The parent's watcher is still waiting and answers a fresh signal.
                SendToProcess(SIGINT);
                EXPECT_TRUE(parentSolver.awaitCalls(1));
                stopWatchingForInterrupt();
            }
            EXPECT_EQ(takeReceivedSignal(), SignalOutcome::INTERRUPTED);
            EXPECT_EQ(parentSolver.callCount(), 1);
        });
    }
}

TEST(InterruptWatch, OverlappingSolvesInSeveralThreadsNeitherHangNorCrash) {
    RunInChild([] {
        std::atomic<bool> done{false};
        std::vector<std::thread> solvers;
        for (int t = 0; t < 4; ++t) {
            // Four threads each run 200 overlapping watch and stop cycles on their own solver.
            solvers.emplace_back([] {
                FakeSolver solver;
                for (int i = 0; i < 200; ++i) {
                    watchForInterrupt(solver);
                    std::this_thread::yield();
                    stopWatchingForInterrupt();
                    // The outcome is discarded. Only hangs and crashes matter here.
                    takeReceivedSignal();
                }
            });
        }
        // The solving threads must not be cut short by the signals: only the
        // pipe sees them, through whichever thread runs the handler.
        std::thread sender([&] {
            while (!done.load()) {
                // Calls relaySignal directly from another thread, as a handler invocation would,
                // while the watches come and go.
                relaySignal(SIGINT);
                std::this_thread::sleep_for(1ms);
            }
        });
        for (std::thread& t : solvers) t.join();
        done.store(true);
        sender.join();
        // One stop after all solving threads have finished. It must return without hanging.
        stopWatchingForInterrupt();
    });
}

TEST(InterruptWatch, AFloodOfSignalsNeitherBlocksTheHandlerNorChangesErrno) {
    RunInChild([] {
        FakeSolver solver;
        // An empty watched solve installs the handlers before the flood.
        WatchedSolve(solver, [] {});
        // Far more messages than the pipe holds, with no watcher reading.
        for (int i = 0; i < 100000; ++i) {
            // A sentinel errno before each relay. The ASSERT fails at the first call that changes
            // it.
            errno = EDOM;
            relaySignal(SIGINT);
            ASSERT_EQ(errno, EDOM);
        }
        // After the overflow, the queued messages still yield exactly one interrupt.
        EXPECT_EQ(WatchedSolve(solver, [&] { EXPECT_TRUE(solver.awaitCalls(1)); }), SignalOutcome::INTERRUPTED);
    });
}

// Fills every free descriptor below a small limit but `spare`; returns what it opened.
std::vector<int> ExhaustDescriptors(int spare) {
    std::vector<int> opened;
    // Opens /dev/null until open fails at the descriptor limit.
    for (int fd; (fd = open("/dev/null", O_RDONLY)) != -1;) opened.push_back(fd);
    // Then frees up to `spare` descriptors. For example, with limit 64 and spare 2, exactly two
    // remain free.
    for (int i = 0; i < spare && !opened.empty(); ++i) {
        close(opened.back());
        opened.pop_back();
    }
    return opened;
}

TEST(InterruptWatch, AFailedSetUpInstallsNothingAndIsRetried) {
    // No descriptor free, or room for only one of the watch's pipes.
    for (int spare : {0, 2}) {
        RunInChild([spare] {
            rlimit original{};
            getrlimit(RLIMIT_NOFILE, &original);
            rlimit tight = original;
            // A soft limit of 64 makes exhausting the descriptors quick.
            tight.rlim_cur = 64;
            ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
            std::vector<int> opened = ExhaustDescriptors(spare);

            FakeSolver solver;
            std::string message;
            try {
                watchForInterrupt(solver);
            } catch (const std::runtime_error& error) {
                message = error.what();
            }
            EXPECT_EQ(message, "pipe() failed.") << "spare descriptors: " << spare;
            // The descriptors of a half-made set-up are given back.
            const std::vector<int> spared = ExhaustDescriptors(0);
            EXPECT_EQ(spared.size(), static_cast<size_t>(spare));
            for (int signal : {SIGINT, SIGTERM}) EXPECT_NE(HandlerOf(signal), &relaySignal);
            // Stopping and taking after a failed start are expected to do nothing, with no
            // outcome.
            stopWatchingForInterrupt();
            EXPECT_EQ(takeReceivedSignal(), SignalOutcome::NO_SIGNAL);

            // Releases every descriptor and restores the limit before the retry.
            opened.insert(opened.end(), spared.begin(), spared.end());
            for (int fd : opened) close(fd);
            setrlimit(RLIMIT_NOFILE, &original);
            EXPECT_EQ(WatchedSolve(solver, [&] { SendToProcess(SIGINT); EXPECT_TRUE(solver.awaitCalls(1)); }),
                      SignalOutcome::INTERRUPTED);
        });
    }
}

TEST(InterruptWatch, AFailedStartLeavesTheWatchIdle) {
    RunInChild([] {
        // Without room for a thread stack, the first start cannot create its watcher.
        rlimit original{};
        getrlimit(RLIMIT_AS, &original);
        rlimit tight = original;
        // VmSize in kB plus 2048 kB, shifted by 10 to bytes. For example, 100000 kB becomes 102048
        // kB, which is 104497152 bytes.
        tight.rlim_cur = (CurrentAddressSpaceKiB() + 2048) << 10;
        std::string startError;
        FakeSolver solver;
        setrlimit(RLIMIT_AS, &tight);
        try {
            watchForInterrupt(solver);
        } catch (const std::exception& error) {
            startError = error.what();
        }
        // The limit is restored before any assertion or skip runs.
        setrlimit(RLIMIT_AS, &original);
        // If the start succeeded anyway, the watch is stopped before skipping so the child is left
        // idle.
        if (startError.empty()) {
            stopWatchingForInterrupt();
            GTEST_SKIP() << "the address-space limit did not stop the thread";
        }
        stopWatchingForInterrupt();
        // Idle again: the next start watches normally.
        EXPECT_EQ(WatchedSolve(solver, [&] { SendToProcess(SIGINT); EXPECT_TRUE(solver.awaitCalls(1)); }),
                  SignalOutcome::INTERRUPTED);
    });
}

}  // namespace
