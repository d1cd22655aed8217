// Requests from outside to stop a run: on POSIX SIGTERM, SIGHUP and SIGINT
// (a build tool stopping, a terminal closing, Ctrl-C); on Windows Ctrl-C and
// Ctrl-Break. Left alone they end the process at once, leaving its work
// files behind.
#pragma once

namespace tavlon {

// While one lives, a request to stop does not end the process: the first is
// recorded and passed on to the program that run_program waits for (Ctrl-C
// stays the terminal's to send it), a read, write or open that waits is cut
// short (EINTR), and the run acts on it at its next check, after cleaning
// up. A signal ignored when this process started (nohup) stays ignored.
// One at a time.
class StopRequests {
public:
    StopRequests();
    ~StopRequests();
    StopRequests(const StopRequests&) = delete;
    StopRequests& operator=(const StopRequests&) = delete;
};

// The signal of the first request since the StopRequests began; 0: none.
[[nodiscard]] int stop_requested();

// Records a request that came by another way: a program run_program waited
// for was ended by Ctrl-C, which the terminal sent to it alone.
void record_stop_request(int signal);

// Its usual name, such as "SIGTERM".
[[nodiscard]] const char* signal_name(int signal);

// Ends this process as the request would have by default, so that the
// parent sees it stopped; returns the status to exit with where it cannot.
[[nodiscard]] int end_as_stopped(int signal);

}  // namespace tavlon
