// What run_program needs of the stop requests on POSIX.
#pragma once

#include <sys/types.h>

namespace tavlon {

// While it lives, every stop request is passed on to child, one that came
// before at once. child must not be reaped meanwhile: until then its pid
// cannot name another process.
class StopsPassedOn {
public:
    explicit StopsPassedOn(pid_t child);
    ~StopsPassedOn();
    StopsPassedOn(const StopsPassedOn&) = delete;
    StopsPassedOn& operator=(const StopsPassedOn&) = delete;
};

// Waits until child has ended, passing any stop request on to it meanwhile,
// and leaves it to be reaped. Returns 0 or the errno of the wait.
[[nodiscard]] int await_end_passing_stops_on(pid_t child);

}  // namespace tavlon
