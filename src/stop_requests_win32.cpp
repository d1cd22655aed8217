// Windows has no signals but console events, told here as the signals a
// POSIX system sends: Ctrl-C and Ctrl-Break as SIGINT, the console closing
// (or the user logging off) as SIGTERM.
#include "stop_requests.h"

#include <atomic>
#include <csignal>

#include "win32.h"

namespace tavlon {

namespace {

std::atomic<int> first_request{0};

void record(int signal)
{
    int none = 0;
    (void)first_request.compare_exchange_strong(none, signal);
}

// Runs in a thread of its own. Windows ends the process as soon as the
// handler returns from a closing event, so it waits instead for the run to
// clean up and end the process (or for Windows to lose patience).
BOOL WINAPI record_stop(DWORD event)
{
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        record(SIGINT);
        return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        record(SIGTERM);
        ::Sleep(INFINITE);
        return TRUE;
    default:
        return FALSE;
    }
}

}  // namespace

StopRequests::StopRequests()
{
    first_request = 0;
    (void)::SetConsoleCtrlHandler(record_stop, TRUE);
}

StopRequests::~StopRequests()
{
    (void)::SetConsoleCtrlHandler(record_stop, FALSE);
    first_request = 0;
}

int stop_requested()
{
    return first_request;
}

const char* signal_name(int signal)
{
    return signal == SIGINT ? "SIGINT" : "SIGTERM";
}

// What Windows would have ended the process with.
int end_as_stopped(int)
{
    return static_cast<int>(CONTROL_C_EXIT);
}

}  // namespace tavlon
