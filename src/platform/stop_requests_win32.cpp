// Windows has no signals but console events: Ctrl-C and Ctrl-Break are told
// as SIGINT. Closing the console is left to Windows, which ends the process
// whatever a handler answers, and which Wine cannot send to test.
#include "platform/stop_requests.h"

#include <atomic>
#include <csignal>

#include "platform/win32.h"

namespace tavlon {

namespace {

std::atomic<int> first_request{0};
std::atomic<HANDLE> run_thread{nullptr};  // the thread the StopRequests began on, whose waits a request cuts short

void record(int signal)
{
    int none = 0;
    (void)first_request.compare_exchange_strong(none, signal);
}

// Runs in a thread of its own.
BOOL WINAPI record_stop(DWORD event)
{
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
        record(SIGINT);
        // A read of a pipe that never ends, or a write to one nobody reads,
        // fails then, as EINTR does on POSIX.
        if (const HANDLE thread = run_thread.load(); thread != nullptr) {
            (void)::CancelSynchronousIo(thread);
        }
        return TRUE;
    }
    return FALSE;
}

}  // namespace

StopRequests::StopRequests()
{
    first_request = 0;
    run_thread = ::OpenThread(THREAD_TERMINATE, FALSE, ::GetCurrentThreadId());
    (void)::SetConsoleCtrlHandler(record_stop, TRUE);
}

// The thread's handle is not closed: the handler, on a thread of its own,
// may have loaded it just before, and must not cancel the waits of another
// thread given the same handle. One handle per run is all it keeps.
StopRequests::~StopRequests()
{
    (void)::SetConsoleCtrlHandler(record_stop, FALSE);
    (void)run_thread.exchange(nullptr);
    first_request = 0;
}

int stop_requested()
{
    return first_request;
}

void record_stop_request(int signal)
{
    record(signal);
}

const char* signal_name(int signal)
{
    return signal == SIGINT ? "SIGINT" : "a signal";
}

// What Windows would have ended the process with.
int end_as_stopped(int)
{
    return static_cast<int>(CONTROL_C_EXIT);
}

}  // namespace tavlon
