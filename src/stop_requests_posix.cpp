#include "stop_requests.h"
#include "stop_requests_posix.h"

#include <cerrno>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace tavlon {

namespace {

constexpr int STOP_SIGNALS[] = {SIGTERM, SIGHUP, SIGINT};
constexpr int STOP_SIGNAL_COUNT = sizeof STOP_SIGNALS / sizeof STOP_SIGNALS[0];

static_assert(sizeof(pid_t) <= sizeof(sig_atomic_t), "a pid must fit where the handler reads it");

// Only what a signal handler may touch.
volatile sig_atomic_t first_request = 0;
volatile sig_atomic_t passed_on_to = 0;  // the child to pass requests on to; 0: none

extern "C" void record_stop(int signal)
{
    const int saved_errno = errno;
    if (first_request == 0) {
        first_request = signal;
    }
    if (passed_on_to > 0) {
        (void)::kill(static_cast<pid_t>(passed_on_to), signal);
    }
    errno = saved_errno;
}

struct sigaction saved_actions[STOP_SIGNAL_COUNT];

}  // namespace

// Restarting interrupted calls keeps every read and write as it was: the
// run looks at the request between its steps.
StopRequests::StopRequests()
{
    first_request = 0;
    struct sigaction recording {};
    recording.sa_handler = record_stop;
    recording.sa_flags = SA_RESTART;
    sigemptyset(&recording.sa_mask);
    for (const int signal : STOP_SIGNALS) {
        sigaddset(&recording.sa_mask, signal);
    }
    for (int i = 0; i < STOP_SIGNAL_COUNT; ++i) {
        if (::sigaction(STOP_SIGNALS[i], nullptr, &saved_actions[i]) == 0 &&
            saved_actions[i].sa_handler != SIG_IGN) {
            (void)::sigaction(STOP_SIGNALS[i], &recording, nullptr);
        }
    }
}

StopRequests::~StopRequests()
{
    for (int i = 0; i < STOP_SIGNAL_COUNT; ++i) {
        (void)::sigaction(STOP_SIGNALS[i], &saved_actions[i], nullptr);
    }
    first_request = 0;
}

int stop_requested()
{
    return first_request;
}

const char* signal_name(int signal)
{
    switch (signal) {
    case SIGTERM:
        return "SIGTERM";
    case SIGHUP:
        return "SIGHUP";
    case SIGINT:
        return "SIGINT";
    default:
        return "a signal";
    }
}

int end_as_stopped(int signal)
{
    (void)std::signal(signal, SIG_DFL);
    sigset_t just_this;
    sigemptyset(&just_this);
    sigaddset(&just_this, signal);
    (void)::sigprocmask(SIG_UNBLOCK, &just_this, nullptr);
    (void)std::raise(signal);
    return 128 + signal;
}

// A request that came just before the child's pid was known is passed on
// here; one that comes after the check is passed on by the handler.
StopsPassedOn::StopsPassedOn(pid_t child)
{
    passed_on_to = child;
    if (const int request = first_request; request != 0) {
        (void)::kill(child, request);
    }
}

StopsPassedOn::~StopsPassedOn() { passed_on_to = 0; }

int await_end_passing_stops_on(pid_t child)
{
    const StopsPassedOn passed_on(child);
    siginfo_t info {};
    while (::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT) != 0) {
        if (errno != EINTR) {
            return errno;
        }
    }
    return 0;
}

}  // namespace tavlon
