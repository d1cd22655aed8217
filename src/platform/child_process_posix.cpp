#include "platform/child_process.h"
#include "platform/files.h"
#include "platform/stop_requests.h"
#include "platform/stop_requests_posix.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tavlon {

namespace {

bool is_executable_file(const std::string& path)
{
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// Looked up here rather than by posix_spawnp, whose failure to find the
// program may show only as an exit status of 127 from the child.
std::string find_on_path(const std::string& name)
{
    if (name.find('/') != std::string::npos) {
        return is_executable_file(name) ? name : std::string();
    }
    const char* path = std::getenv("PATH");
    const std::string folders = path != nullptr ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = folders.find(':', start);
        const std::string folder = folders.substr(start, end == std::string::npos ? end : end - start);
        std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
        if (is_executable_file(candidate)) {
            return candidate;
        }
        if (end == std::string::npos) {
            return {};
        }
        start = end + 1;
    }
}

// While the child runs, Ctrl-C and Ctrl-\\ are the child's to act on, as
// with system(): this process outlives it, cleans up and reports.
class InterruptsLeftToChild {
public:
    InterruptsLeftToChild()
    {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        (void)::sigaction(SIGINT, &ignore, &saved_interrupt_);
        (void)::sigaction(SIGQUIT, &ignore, &saved_quit_);
    }
    ~InterruptsLeftToChild()
    {
        (void)::sigaction(SIGINT, &saved_interrupt_, nullptr);
        (void)::sigaction(SIGQUIT, &saved_quit_, nullptr);
    }
    InterruptsLeftToChild(const InterruptsLeftToChild&) = delete;
    InterruptsLeftToChild& operator=(const InterruptsLeftToChild&) = delete;

private:
    struct sigaction saved_interrupt_ {};
    struct sigaction saved_quit_ {};
};

// The two ends of a pipe, closed with it; none where not wanted or after a
// failure.
class Pipe {
public:
    explicit Pipe(bool wanted)
    {
        if (wanted) {
            error_ = ::pipe2(ends_, O_CLOEXEC) == 0 ? 0 : errno;
        }
    }
    ~Pipe()
    {
        close_reading();
        close_writing();
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;

    [[nodiscard]] int error() const { return error_; }
    [[nodiscard]] int reading() const { return ends_[0]; }
    [[nodiscard]] int writing() const { return ends_[1]; }
    void close_reading() { close_end(ends_[0]); }
    void close_writing() { close_end(ends_[1]); }

private:
    static void close_end(int& fd)
    {
        if (fd >= 0) {
            (void)::close(fd);
            fd = -1;
        }
    }
    int ends_[2] = {-1, -1};
    int error_ = 0;
};

bool has_ended(pid_t child)
{
    siginfo_t info {};
    return ::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == child;
}

// What child writes into the pipe, until it closes it or, should a program
// it started keep the pipe open, until child itself has ended; stop
// requests are passed on to it meanwhile, so that it ends and this does.
int read_output(pid_t child, int fd, std::string& output)
{
    const StopsPassedOn passed_on(child);
    char buffer[4096];
    for (bool ended = false;;) {
        pollfd ready{fd, POLLIN, 0};
        const int polled = ::poll(&ready, 1, ended ? 0 : 100);
        if (polled < 0 && errno != EINTR) {
            return errno;
        }
        if (polled > 0) {
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got == 0) {
                return 0;
            }
            if (got < 0 && errno != EINTR) {
                return errno;
            }
            // Read to the end, so that the child never waits to write, but
            // kept only up to a bound: its answer is a line or a few.
            constexpr std::size_t MOST = std::size_t{64} * 1024;
            const std::size_t count = got > 0 ? static_cast<std::size_t>(got) : 0;
            output.append(buffer, std::min(count, MOST - std::min(MOST, output.size())));
        } else if (ended) {
            return 0;  // all it wrote has been read
        } else {
            ended = has_ended(child);
        }
    }
}

}  // namespace

ProgramRun run_program(const std::vector<std::string>& arguments, const std::string& working_folder,
                       std::string* output)
{
    // Made absolute here: a relative folder of the PATH ("bin") means one
    // here, not in the folder the program runs in.
    std::string program = find_on_path(arguments.at(0));
    if (program.empty()) {
        return {ProgramStatus::not_found, 0, ENOENT};
    }
    program = absolute_path(program);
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
    posix_spawnattr_t attributes;
    if (int error = posix_spawnattr_init(&attributes); error != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return {ProgramStatus::not_started, 0, error};
    }
    // The child starts with the interrupts' default actions, not our ignoring.
    sigset_t interrupts;
    sigemptyset(&interrupts);
    sigaddset(&interrupts, SIGINT);
    sigaddset(&interrupts, SIGQUIT);
    int error = posix_spawnattr_setsigdefault(&attributes, &interrupts);
    if (error == 0) {
        error = posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    }
    Pipe pipe(output != nullptr);
    if (error == 0 && output != nullptr) {
        error = pipe.error();
        if (error == 0) {
            error = posix_spawn_file_actions_adddup2(&actions, pipe.writing(), STDOUT_FILENO);
        }
        if (error == 0) {
            error = posix_spawn_file_actions_adddup2(&actions, pipe.writing(), STDERR_FILENO);
        }
    }
    if (error == 0) {
        error = posix_spawn_file_actions_addchdir_np(&actions, working_folder.c_str());
    }
    const InterruptsLeftToChild interrupts_left;
    pid_t child = 0;
    if (error == 0) {
        error = posix_spawn(&child, program.c_str(), &actions, &attributes, argv.data(), environ);
    }
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    pipe.close_writing();  // the child's alone now, so that its end shows as the pipe's
    if (error != 0) {
        return {ProgramStatus::not_started, 0, error};
    }
    const int read_error = output != nullptr ? read_output(child, pipe.reading(), *output) : 0;
    if (const int wait_error = await_end_passing_stops_on(child); wait_error != 0) {
        return {ProgramStatus::not_started, 0, wait_error};
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            return {ProgramStatus::not_started, 0, errno};
        }
    }
    if (read_error != 0) {
        return {ProgramStatus::not_started, 0, read_error};
    }
    if (WIFSIGNALED(status)) {
        // Ctrl-C, which the terminal sent to the child while this process
        // left it alone, was meant for the whole run.
        if (WTERMSIG(status) == SIGINT) {
            record_stop_request(SIGINT);
        }
        return {ProgramStatus::killed, WTERMSIG(status), 0};
    }
    return {ProgramStatus::exited, WEXITSTATUS(status), 0};
}

}  // namespace tavlon
