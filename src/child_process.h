// Starting another program and waiting for it, with no shell in between, so
// that file names with blanks or any letters reach it as they are.
#pragma once

#include <string>
#include <vector>

namespace tavlon {

enum class ProgramStatus {
    exited,         // exit_code holds its status
    not_found,      // no such program on the PATH
    not_started,    // found but could not be started; error holds why
    killed,         // ended by a signal (exit_code holds its number)
};

struct ProgramRun {
    ProgramStatus status;
    int exit_code;
    int error;  // errno when not_started
};

// Runs arguments[0], looked up on the PATH as it is before the change of
// folder, with the other arguments, in working_folder; waits for it. It
// shares this process's standard streams, except that with an output_file
// its standard output and error go to that new file instead.
[[nodiscard]] ProgramRun run_program(const std::vector<std::string>& arguments, const std::string& working_folder,
                                     const std::string& output_file = {});

}  // namespace tavlon
