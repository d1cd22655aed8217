#include "program_runner.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tavlon {

TempFolder::TempFolder()
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/tavlon-test-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a temporary folder");
    }
    root_ = pattern;
}

TempFolder::~TempFolder()
{
    std::error_code ignored;
    std::filesystem::permissions(root_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(root_, ignored);
}

RunResult run_program(const std::vector<std::string>& argv, const std::string& stdin_path)
{
    TempFolder capture;
    const std::string out_path = capture.path("stdout");
    const std::string err_path = capture.path("stderr");

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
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
    result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
    result.out = read_file(out_path);
    result.err = read_file(err_path);
    return result;
}

std::vector<std::string> tavlon_command(const std::vector<std::string>& args)
{
    return tavlon_command_at(TAVLON_BINARY, args);
}

std::vector<std::string> makeindex_command(const std::vector<std::string>& args)
{
    return tavlon_command_at(TAVLON_MAKEINDEX_BINARY, args);
}

std::vector<std::string> tavlon_command_at(const std::string& binary, const std::vector<std::string>& args)
{
    std::vector<std::string> command;
    if (const char* wrapper = std::getenv("TAVLON_WRAPPER"); wrapper != nullptr && *wrapper != '\0') {
        std::istringstream words(wrapper);
        command.assign(std::istream_iterator<std::string>(words), std::istream_iterator<std::string>());
    }
    command.push_back(binary);
    command.insert(command.end(), args.begin(), args.end());
    return command;
}

void copy_tavlon_to(const std::string& path)
{
    copy_binary_to(TAVLON_BINARY, path);
}

void copy_binary_to(const std::string& binary, const std::string& path)
{
    std::filesystem::copy_file(binary, path);
    std::filesystem::permissions(path, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                           std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                                           std::filesystem::perms::others_exec);
}

std::vector<std::string> as_nobody(std::vector<std::string> command)
{
    if (::geteuid() != 0) {
        return command;  // an ordinary user meets the permission errors as is
    }
    command.insert(command.begin(), {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
    return command;
}

std::vector<std::string> on_tiny_disk(const TempFolder& dir, std::vector<std::string> command)
{
    std::vector<std::string> wrapped{"unshare", "--mount"};
    if (::geteuid() != 0) {
        wrapped.emplace_back("--map-root-user");
    }
    wrapped.insert(wrapped.end(),
                   {"sh", "-c", "mkdir -p \"$0\" && mount -t tmpfs -o size=4k tavlon-tiny \"$0\" && exec \"$@\"",
                    dir.path("tiny")});
    wrapped.insert(wrapped.end(), command.begin(), command.end());
    return wrapped;
}

bool in_ci()
{
    const char* ci = std::getenv("CI");
    return ci != nullptr && std::string(ci) == "true";
}

std::string read_file(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void write_file(const std::string& path, const std::string& content)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << content;
    if (!file.flush()) {
        throw std::runtime_error("cannot write " + path);
    }
}

bool file_exists(const std::string& path)
{
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0;
}

}  // namespace tavlon
