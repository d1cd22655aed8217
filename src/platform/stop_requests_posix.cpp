#include "platform/stop_requests.h"
#include "platform/stop_requests_posix.h"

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
volatile sig_atomic_t reminding = 0;     // while a StopRequests lives

// A request that comes between a check of first_request and the blocking
// call after it would not cut that call short: the alarm does, a moment
// later, and again each second while the run lasts.
constexpr unsigned REMINDER_SECONDS = 1;

extern "C" void record_stop(int signal)
{
    const int saved_errno = errno;
    if (first_request == 0) {
        first_request = signal;
        if (reminding != 0) {
            (void)::alarm(REMINDER_SECONDS);
        }
    }
    if (passed_on_to > 0) {
        (void)::kill(static_cast<pid_t>(passed_on_to), signal);
    }
    errno = saved_errno;
}

extern "C" void remind(int)
{
    const int saved_errno = errno;
    if (reminding != 0) {
        (void)::alarm(REMINDER_SECONDS);
    }
    errno = saved_errno;
}

struct sigaction saved_actions[STOP_SIGNAL_COUNT];
struct sigaction saved_alarm;

// No SA_RESTART: a read, write, open or wait that blocks is cut short with
// EINTR, for the run to see the request.
struct sigaction handled_by(void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = 0;
    sigemptyset(&action.sa_mask);
    for (const int signal : STOP_SIGNALS) {
        sigaddset(&action.sa_mask, signal);
    }
    sigaddset(&action.sa_mask, SIGALRM);
    return action;
}

}  // namespace

StopRequests::StopRequests()
{
    first_request = 0;
    const struct sigaction recording = handled_by(record_stop);
    const struct sigaction reminder = handled_by(remind);
    (void)::sigaction(SIGALRM, &reminder, &saved_alarm);
    reminding = 1;
    for (int i = 0; i < STOP_SIGNAL_COUNT; ++i) {
        if (::sigaction(STOP_SIGNALS[i], nullptr, &saved_actions[i]) == 0 &&
            saved_actions[i].sa_handler != SIG_IGN) {
            (void)::sigaction(STOP_SIGNALS[i], &recording, nullptr);
        }
    }
}

// A reminder already on its way finds reminding 0 and sets no other.
StopRequests::~StopRequests()
{
    for (int i = 0; i < STOP_SIGNAL_COUNT; ++i) {
        (void)::sigaction(STOP_SIGNALS[i], &saved_actions[i], nullptr);
    }
    reminding = 0;
    (void)::alarm(0);
    (void)::sigaction(SIGALRM, &saved_alarm, nullptr);
    first_request = 0;
}

int stop_requested()
{
    return first_request;
}

void record_stop_request(int signal)
{
    if (first_request == 0) {
        first_request = signal;
    }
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
