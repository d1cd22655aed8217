// What run_program needs of the stop requests on POSIX.
#pragma once

#include <sys/types.h>

namespace tavlon {

// Waits until child has ended, passing any stop request on to it meanwhile,
// and leaves it to be reaped: until then its pid cannot name another
// process. Returns 0 or the errno of the wait.
[[nodiscard]] int await_end_passing_stops_on(pid_t child);

}  // namespace tavlon
