// Running the built program as a user would, and a self-cleaning folder
// for the files it works on.
#pragma once

#include <string>
#include <vector>

#include "test_environment.h"

namespace tavlon {

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    [[nodiscard]] std::string path(const std::string& name) const { return root_ + "/" + name; }
    [[nodiscard]] const std::string& root() const { return root_; }

private:
    std::string root_;
};

struct RunResult {
    int status = -1;  // exit status, or 128 + signal
    std::string out;
    std::string err;
};

// Runs argv (argv[0] is looked up in PATH; on Windows it is a full path)
// with standard input from stdin_path ("/dev/null" is NUL on Windows).
// TAVLON_WRAPPER, when set, is a command put in front of the
// tavlon binary (for example a memory checker).
[[nodiscard]] RunResult run_command(const std::vector<std::string>& argv,
                                    const std::string& stdin_path = "/dev/null");

// The tavlon binary under test, wrapped as TAVLON_WRAPPER says.
[[nodiscard]] std::vector<std::string> tavlon_command(const std::vector<std::string>& args);

// The tavlon-makeindex binary under test, wrapped likewise.
[[nodiscard]] std::vector<std::string> makeindex_command(const std::vector<std::string>& args);

// The same with a copy of the binary at binary, for a user who cannot reach the build folder.
[[nodiscard]] std::vector<std::string> tavlon_command_at(const std::string& binary,
                                                         const std::vector<std::string>& args);

// Copies the binary under test, or another, to path, executable by everyone.
void copy_tavlon_to(const std::string& path);
void copy_binary_to(const std::string& binary, const std::string& path);

// The command run as the user nobody, when the tests run as root.
[[nodiscard]] std::vector<std::string> as_nobody(std::vector<std::string> command);

// The command run with a tmpfs of one page mounted over dir/tiny, in a mount
// namespace of its own, so nothing outside sees it and it goes when the
// command ends.
[[nodiscard]] std::vector<std::string> on_tiny_disk(const TempFolder& dir, std::vector<std::string> command);

[[nodiscard]] std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& content);
[[nodiscard]] bool file_exists(const std::string& path);

// Root may do what the permission tests forbid, so they drop its rights.
[[nodiscard]] bool running_as_root();

// Some cases have no meaning on Windows (devices, modes, mounts).
[[nodiscard]] bool running_on_windows();

}  // namespace tavlon
