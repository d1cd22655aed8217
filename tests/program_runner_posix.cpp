// Running the program under test and making its folders on Linux.
#include "program_runner.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Declared here because the POSIX headers need not declare it; passing it to posix_spawnp gives
// the child this process's environment.
extern char** environ;

namespace tavlon {

TempFolder::TempFolder()
{
    const char* base = std::getenv("TMPDIR");
    // An unset or empty TMPDIR falls back to /tmp, giving /tmp/tavlon-test-XXXXXX; mkdtemp
    // replaces the six X in place and creates the folder.
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/tavlon-test-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a temporary folder");
    }
    root_ = pattern;
}

RunResult run_command(const std::vector<std::string>& argv, const std::string& stdin_path)
{
    TempFolder capture;
    const std::string out_path = capture.path("stdout");
    const std::string err_path = capture.path("stderr");

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // These opens happen in the child before the program starts, so its standard input is the
    // given file and its output and error go to the capture files, emptied on each run.
    posix_spawn_file_actions_addopen(&actions, 0, stdin_path.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);

    std::vector<char*> args;
    for (const std::string& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);

    RunResult result;
    pid_t pid = 0;
    const int spawn_error = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawn_error != 0) {
        throw std::runtime_error("cannot start " + argv[0]);
    }
    int wait_status = 0;
    while (::waitpid(pid, &wait_status, 0) < 0 && errno == EINTR) {
    }
    // A normal exit gives its own code; a run ended by a signal gives 128 plus the signal number,
    // as a shell reports it, so SIGKILL (9) gives 137.
    result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
    result.out = read_file(out_path);
    result.err = read_file(err_path);
    return result;
}

bool running_as_root()
{
    return ::geteuid() == 0;
}

bool running_on_windows()
{
    return false;
}

}  // namespace tavlon
