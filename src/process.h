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

// Runs arguments[0], looked up on the PATH, with the other arguments, in
// working_folder, sharing this process's standard streams; waits for it.
[[nodiscard]] ProgramRun run_program(const std::vector<std::string>& arguments,
                                     const std::string& working_folder);

}  // namespace tavlon
