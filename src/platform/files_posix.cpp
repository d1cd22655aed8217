#include "platform/files.h"
#include "platform/files_platform.h"
#include "platform/stop_requests.h"

#include <cerrno>
#include <cstdint>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <initializer_list>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// CMakeLists.txt asks for 64-bit offsets: without them a 32-bit build fails
// on files over 2 GiB and on inode numbers above 2^32.
static_assert(sizeof(off_t) == 8 && sizeof(ino_t) == 8, "build with _FILE_OFFSET_BITS=64");

namespace tavlon {

namespace {

bool same_regular_file(const struct stat& a, const struct stat& b)
{
    return S_ISREG(a.st_mode) && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

OpenResult failed(int error)
{
    return {OpenStatus::failed, -1, error};
}

bool names_standard_output(const char* path)
{
    for (const char* name : {"/dev/stdout", "/dev/fd/1", "/proc/self/fd/1"}) {
        if (std::strcmp(path, name) == 0) {
            return true;
        }
    }
    return false;
}

OpenResult duplicate_standard_output()
{
    const int flags = ::fcntl(STDOUT_FILENO, F_GETFL);
    if (flags < 0) {
        return failed(errno);
    }
    if ((flags & O_ACCMODE) == O_RDONLY) {
        return failed(EBADF);  // as the first write would fail
    }
    const int fd = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);  // closed as any output is
    if (fd < 0) {
        return failed(errno);
    }
    return {OpenStatus::ok, fd, 0};
}

// Opening standard output's path again would start at offset 0 and empty the
// file, losing what the shell put there before (a header, or the log that
// `>>` appends to). Writing to a copy of the descriptor continues where it
// stands, appending if it appends.
OpenResult open_standard_output(const struct stat& input)
{
    struct stat status {};
    if (::fstat(STDOUT_FILENO, &status) != 0) {
        return failed(errno);
    }
    if (same_regular_file(status, input)) {
        return {OpenStatus::same_file, -1, 0};
    }
    return duplicate_standard_output();
}

constexpr int MAX_LINKS = 40;  // as the kernel allows in one path

// What is at path, found at at, a file and not a link or folder. A file
// with other hard links is written over, as renaming would cut them off.
OutputTarget existing_target(const std::string& at, const struct stat& status, const std::string& path)
{
    if (!S_ISREG(status.st_mode)) {
        return {0, true, at};
    }
    if (const int error = may_write(at); error != 0) {
        return {error, false, path};
    }
    const bool linked = status.st_nlink > 1;
    return {0, linked, at, linked};
}

}  // namespace

OutputTarget resolve_output(const std::string& path)
{
    if (names_standard_output(path.c_str())) {
        return {0, true, path};
    }
    std::string at = path;
    for (int links = 0; links <= MAX_LINKS; ++links) {
        struct stat status {};
        if (::lstat(at.c_str(), &status) != 0) {
            return errno == ENOENT ? OutputTarget{0, false, at} : OutputTarget{errno, false, path};
        }
        if (S_ISDIR(status.st_mode)) {
            return {EISDIR, false, path};
        }
        if (!S_ISLNK(status.st_mode)) {
            return existing_target(at, status, path);
        }
        struct stat pointed {};
        if (::stat(at.c_str(), &pointed) == 0 && !S_ISREG(pointed.st_mode) && !S_ISDIR(pointed.st_mode)) {
            return {0, true, path};  // a device or pipe, which /dev/fd's links may name without a path
        }
        char target[4096];
        const ssize_t length = ::readlink(at.c_str(), target, sizeof target - 1);
        if (length < 0) {
            return {errno, false, path};
        }
        const std::string next(target, static_cast<std::size_t>(length));
        if (next[0] == '/') {
            at = next;
        } else {
            at = folder_of(at);
            at += '/';
            at += next;
        }
    }
    return {ELOOP, false, path};
}

int may_write(const std::string& path)
{
    // As the effective user, as open would: root may write any file.
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0 ? 0 : errno;
}

int keep_owner_and_mode(int fd, const std::string& path)
{
    struct stat old {};
    if (::stat(path.c_str(), &old) != 0) {
        return errno == ENOENT ? 0 : errno;
    }
    // Another owner only root may give; a group, any member of it. Without
    // them the file is the user's own, as one they made anew: no failure.
    const bool owned = ::fchown(fd, old.st_uid, old.st_gid) == 0;
    const bool grouped = owned || ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) == 0;
    (void)grouped;
    // After the owner, whose change clears the set-id bits.
    return ::fchmod(fd, old.st_mode & 07777) == 0 ? 0 : errno;
}

std::size_t regular_file_size(int fd)
{
    struct stat status {};
    return ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0 &&
                   static_cast<std::uintmax_t>(status.st_size) <= SIZE_MAX
               ? static_cast<std::size_t>(status.st_size)
               : 0;
}

int reserve_room(int fd, std::size_t size)
{
    if (size == 0 || ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size)) == 0) {
        return 0;
    }
    const int error = errno;
    if (error == EOPNOTSUPP || error == ENOSYS) {
        return 0;
    }
    // Room taken in part past the end is given back; the text stays.
    struct stat status {};
    if (::fstat(fd, &status) == 0) {
        const bool given_back = ::ftruncate(fd, status.st_size) == 0;
        (void)given_back;  // the error that made it so is the one to tell
    }
    return error;
}

int cut_file(int fd, std::size_t size)
{
    return ::ftruncate(fd, static_cast<off_t>(size)) == 0 ? 0 : errno;
}

bool is_abandoned(const std::string& path, long pid)
{
    constexpr time_t HOUR = time_t{60} * 60;
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != ::geteuid() ||
        status.st_mtime > ::time(nullptr) - HOUR) {
        return false;
    }
    return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

OpenResult open_standard_output()
{
    return duplicate_standard_output();
}

OpenResult open_in_place(const std::string& path)
{
    if (names_standard_output(path.c_str())) {
        return duplicate_standard_output();
    }
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    return fd < 0 ? failed(errno) : OpenResult{OpenStatus::ok, fd, 0};
}

bool path_exists(const std::string& path)
{
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0;
}

OpenResult open_input(const char* path)
{
    const OpenResult opened = open_for_reading(path);
    if (opened.status != OpenStatus::ok) {
        return opened;
    }
    const int fd = opened.fd;
    struct stat status {};
    int error = 0;
    if (::fstat(fd, &status) != 0) {
        error = errno;
    } else if (S_ISDIR(status.st_mode)) {
        error = EISDIR;
    }
    if (error != 0) {
        ::close(fd);
        return failed(error);
    }
    return {OpenStatus::ok, fd, 0};
}

OpenResult open_output(const char* path, int input_fd)
{
    struct stat input {};
    if (::fstat(input_fd, &input) != 0) {
        return failed(errno);
    }
    if (names_standard_output(path)) {
        return open_standard_output(input);
    }
    // Checked before opening, so the same file is never opened for writing,
    struct stat existing {};
    if (::stat(path, &existing) == 0 && same_regular_file(existing, input)) {
        return {OpenStatus::same_file, -1, 0};
    }
    // and again on what was opened, in case the path changed in between;
    // the emptying comes only after that.
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        return failed(errno);
    }
    struct stat opened {};
    int error = 0;
    // NOLINTNEXTLINE(bugprone-branch-clone): each branch keeps the errno of its own call
    if (::fstat(fd, &opened) != 0) {
        error = errno;
    } else if (same_regular_file(opened, input)) {
        ::close(fd);
        return {OpenStatus::same_file, -1, 0};
    } else if (S_ISREG(opened.st_mode) && ::ftruncate(fd, 0) != 0) {
        error = errno;
    }
    if (error != 0) {
        ::close(fd);
        return failed(error);
    }
    return {OpenStatus::ok, fd, 0};
}

OpenResult open_for_reading(const char* path)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    return fd < 0 ? failed(errno) : OpenResult{OpenStatus::ok, fd, 0};
}

// Asked first, so that a device is never opened; opened without waiting,
// as a pipe would wait for its writer, and asked again, in case the path
// changed in between.
OpenResult open_regular_file(const char* path)
{
    if (!is_regular_file(path)) {
        return failed(EINVAL);
    }
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        return failed(errno);
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return failed(EINVAL);
    }
    return {OpenStatus::ok, fd, 0};
}

OpenResult create_new_file(const char* path)
{
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    return fd < 0 ? failed(errno) : OpenResult{OpenStatus::ok, fd, 0};
}

long process_id()
{
    return static_cast<long>(::getpid());
}

std::vector<std::string> names_in_folder(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* listing = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(listing)) {
            std::string name = entry->d_name;
            if (name != "." && name != "..") {
                names.push_back(std::move(name));
            }
        }
        ::closedir(listing);
    }
    return names;
}

int replace_file(const std::string& from, const std::string& to)
{
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int remove_file(const std::string& path)
{
    return ::unlink(path.c_str()) == 0 ? 0 : errno;
}

bool same_file(const std::string& a, const std::string& b)
{
    struct stat first {};
    struct stat second {};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool is_regular_file(const std::string& path)
{
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

std::string folder_of(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string name_of(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string absolute_path(const std::string& path)
{
    if (!path.empty() && path[0] == '/') {
        return path;
    }
    char here[4096];
    if (::getcwd(here, sizeof here) == nullptr) {
        return path;  // then relative it stays; the caller's open will say why
    }
    return std::string(here) + "/" + path;
}

int close_file(int fd)
{
    // Not retried on EINTR: on Linux the descriptor is gone either way.
    return ::close(fd) == 0 ? 0 : errno;
}

// A read or write cut short by a request to stop is not taken up again:
// the input may never end, and the reader of a pipe never come.
ReadResult FileSource::read(unsigned char* buffer, std::size_t capacity)
{
    for (;;) {
        const ssize_t count = ::read(fd_, buffer, capacity);
        if (count >= 0) {
            return {static_cast<std::size_t>(count), 0};
        }
        if (errno != EINTR || stop_requested() != 0) {
            return {0, errno};
        }
    }
}

int FileSink::write(const unsigned char* data, std::size_t length)
{
    while (length > 0) {
        const ssize_t count = ::write(fd_, data, length);
        if (count < 0) {
            if (errno == EINTR && stop_requested() == 0) {
                continue;
            }
            return errno;
        }
        if (count == 0) {
            return ENOSPC;  // no progress and no error: treat as a full device
        }
        data += count;
        length -= static_cast<std::size_t>(count);
    }
    return 0;
}

}  // namespace tavlon
