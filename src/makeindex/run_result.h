// How a run of tavlon-makeindex, or one of its steps, ended. A failure comes
// ready to report, in the words the user reads: what it concerns and why.
#pragma once

#include <cstring>
#include <string>
#include <vector>

namespace tavlon {

struct IndexRun {
    bool failed = false;
    std::string subject;   // the file or option concerned; empty where none is
    std::string reason;
    int stop_signal = 0;   // stopped by this request, after cleaning up
    std::vector<std::string> notes;  // "what: why" lines for the user, unless quiet
    std::string transcript;          // what the user sees of the .ilg on standard error
};

[[nodiscard]] inline IndexRun run_failure(const std::string& subject, const std::string& reason)
{
    IndexRun run;
    run.failed = true;
    run.subject = subject;
    run.reason = reason;
    return run;
}

[[nodiscard]] inline IndexRun run_failure_errno(const std::string& subject, int error)
{
    return run_failure(subject, std::strerror(error));
}

}  // namespace tavlon
