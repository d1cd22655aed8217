/*
 * Builds a null-terminated argv that points into the caller's strings, then spawns the program
 * through a PATH search with a folder change done in the child. It then waits for the program and
 * sorts the outcome into a ProgramStatus.
 */
#include "process.h"

#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace tavlon {

ProgramRun run_program(const std::vector<std::string>& arguments, const std::string& working_folder)
{
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));  // posix_spawn's signature lacks const
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    if (int error = posix_spawn_file_actions_init(&actions); error != 0) {
        return {ProgramStatus::not_started, 0, error};
    }
    // The child changes to working_folder before the program starts. If this action cannot be
    // added, nothing is spawned.
    int error = posix_spawn_file_actions_addchdir_np(&actions, working_folder.c_str());
    pid_t child = 0;
    if (error == 0) {
        error = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    }
    posix_spawn_file_actions_destroy(&actions);
    if (error == ENOENT) {
        return {ProgramStatus::not_found, 0, error};
    }
    if (error != 0) {
        return {ProgramStatus::not_started, 0, error};
    }
    int status = 0;
    // A signal that cuts the wait short only retries it, so the child is still reaped.
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            return {ProgramStatus::not_started, 0, errno};
        }
    }
    if (WIFSIGNALED(status)) {
        return {ProgramStatus::killed, WTERMSIG(status), 0};
    }
    return {ProgramStatus::exited, WEXITSTATUS(status), 0};
}

}  // namespace tavlon
