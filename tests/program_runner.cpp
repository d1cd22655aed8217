// The parts of the test runner that are the same on every platform; paths
// are UTF-8, as in the library.
#include "program_runner.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace tavlon {

TempFolder::~TempFolder()
{
    // Write permission is added back to the root first, since a test may leave it read-only and
    // remove_all could not then delete its entries; errors are dropped so the destructor never
    // throws.
    std::error_code ignored;
    std::filesystem::permissions(std::filesystem::u8path(root_), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(std::filesystem::u8path(root_), ignored);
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
    // The wrapper is split on whitespace into words placed before the binary, with no quoting, so
    // no word can hold a space. For example "valgrind -q" with args {a} gives valgrind, -q,
    // binary, a.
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
    using std::filesystem::perms;
    std::filesystem::copy_file(std::filesystem::u8path(binary), std::filesystem::u8path(path));
    // Group and others get read and execute so that a command run as another user through
    // as_nobody can still start the copy.
    std::filesystem::permissions(std::filesystem::u8path(path), perms::owner_all | perms::group_read |
                                                                    perms::group_exec | perms::others_read |
                                                                    perms::others_exec);
}

std::vector<std::string> as_nobody(std::vector<std::string> command)
{
    if (!running_as_root()) {
        return command;  // an ordinary user meets the permission errors as is
    }
    // setpriv sets real and effective ids to 65534 and clears supplementary groups, so the command
    // meets permission checks as an unprivileged user.
    command.insert(command.begin(), {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
    return command;
}

std::vector<std::string> on_tiny_disk(const TempFolder& dir, std::vector<std::string> command)
{
    std::vector<std::string> wrapped{"unshare", "--mount"};
    // Without root, unshare must map this user to root in a new user namespace before mount is
    // allowed.
    if (!running_as_root()) {
        wrapped.emplace_back("--map-root-user");
    }
    // In the shell script $0 is the tiny folder and $@ the wrapped command, which exec runs in
    // place of the shell once the tmpfs is mounted.
    wrapped.insert(wrapped.end(),
                   {"sh", "-c", "mkdir -p \"$0\" && mount -t tmpfs -o size=4k tavlon-tiny \"$0\" && exec \"$@\"",
                    dir.path("tiny")});
    wrapped.insert(wrapped.end(), command.begin(), command.end());
    return wrapped;
}

std::string read_file(const std::string& path)
{
    std::ifstream file(std::filesystem::u8path(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void write_file(const std::string& path, const std::string& content)
{
    std::ofstream file(std::filesystem::u8path(path), std::ios::binary | std::ios::trunc);
    file << content;
    // Flushing turns a failed open or write into a stream error, which is thrown instead of being
    // lost.
    if (!file.flush()) {
        throw std::runtime_error("cannot write " + path);
    }
}

bool file_exists(const std::string& path)
{
    std::error_code ignored;
    // symlink_status does not follow links, so a dangling symbolic link still counts as existing.
    return std::filesystem::exists(std::filesystem::symlink_status(std::filesystem::u8path(path), ignored));
}

}  // namespace tavlon
