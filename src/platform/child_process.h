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
// shares this process's standard streams, except that with output its
// standard output and error are read into that, through a pipe: no file is
// made for them, so a folder that cannot be written does not matter.
[[nodiscard]] ProgramRun run_program(const std::vector<std::string>& arguments, const std::string& working_folder,
                                     std::string* output = nullptr);

}  // namespace tavlon
