// Opening, reading, writing and closing the program's two files through
// file descriptors, with every failure returned as an errno value.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/byte_stream.h"

namespace tavlon {

enum class OpenStatus { ok, failed, same_file };

struct OpenResult {
    OpenStatus status;
    int fd;     // valid when status is ok
    int error;  // errno when status is failed
};

// Refuses a directory with EISDIR: reading one would fail only later.
[[nodiscard]] OpenResult open_input(const char* path);

// Creates or empties the output, but refuses the regular file that is
// already open as input_fd, before emptying it: that would destroy the input.
// A path naming standard output (/dev/stdout, /dev/fd/1, /proc/self/fd/1)
// gives a copy of that descriptor, which is written where it stands.
[[nodiscard]] OpenResult open_output(const char* path, int input_fd);

// Returns 0 or the errno of the close; a deferred write error shows here.
[[nodiscard]] int close_file(int fd);

// Opens an existing file for reading, like open_input, without refusing a
// directory specially; for the work files of a run.
[[nodiscard]] OpenResult open_for_reading(const char* path);

// Opens a regular file for reading, and nothing else (EINVAL): a pipe or a
// device found by name may never end, or never open.
[[nodiscard]] OpenResult open_regular_file(const char* path);

// Creates a file that did not exist, for writing (mode 0666 less umask).
[[nodiscard]] OpenResult create_new_file(const char* path);

struct PathResult {
    int error;  // 0, or the errno of the failure
    std::string path;
};

// A new file with a short unique name in the folder of target, to be
// renamed over target once it is complete: ".tavlon-PID-N.tmp", which fits
// wherever target's own name fits. The path is that of the created file.
[[nodiscard]] PathResult create_file_beside(const std::string& target, int& fd);

// Removes from folder the files of create_file_beside left by runs that can
// no longer remove them (killed before their end): ours, of that exact
// name, of a process that is gone, unchanged for an hour. Best effort.
void remove_abandoned_files(const std::string& folder);

// Gives the new file fd the mode, and as far as this process may the owner
// and group, of the existing file path, which it is to replace; a path not
// there yet leaves fd as it is. Returns 0 or the errno.
[[nodiscard]] int keep_owner_and_mode(int fd, const std::string& path);

// 0 when this process may write into the existing file path, as opening it
// for writing would allow; else the errno that open would give.
[[nodiscard]] int may_write(const std::string& path);

// The names of what folder holds, "." and ".." left out; empty when it
// cannot be read.
[[nodiscard]] std::vector<std::string> names_in_folder(const std::string& folder);

// Where an output named path goes. A regular file, or a name not there yet,
// is replaced whole by renaming a finished file over it: through symbolic
// links, the file they point to, so the links stay. A regular file with
// other hard links is written over, so they stay too. A device, a pipe or
// standard output is written where it stands. A file this process may not
// write is refused (EACCES), as opening it would be, though its folder
// would let it be replaced.
struct OutputTarget {
    int error;         // 0, or why nothing can be put there (EISDIR for a folder)
    bool in_place;     // written where it stands
    std::string path;  // the file to replace, or the path to open
    bool over_file = false;  // in place, and a regular file: written over from its start
};
[[nodiscard]] OutputTarget resolve_output(const std::string& path);

// Opens a device, a pipe or standard output for writing where it stands;
// standard output's names give a copy of its descriptor, so a shell's >>
// keeps appending.
[[nodiscard]] OpenResult open_in_place(const std::string& path);

// Makes room for size bytes in the regular file fd, its length kept, so that
// a full disk shows before the file is written over; 0 where the file
// system cannot reserve room, or else the errno.
[[nodiscard]] int reserve_room(int fd, std::size_t size);

// The length of fd where it is a regular file, to make room before reading
// it whole; 0 where it is not one or cannot be told.
[[nodiscard]] std::size_t regular_file_size(int fd);

// Cuts the regular file fd to size bytes: what an old, longer text left.
[[nodiscard]] int cut_file(int fd, std::size_t size);

// A copy of standard output's descriptor, written where it stands.
[[nodiscard]] OpenResult open_standard_output();

// Whether path names anything at all, a dangling link included.
[[nodiscard]] bool path_exists(const std::string& path);

// Puts from in place of to in one step, replacing what to was.
[[nodiscard]] int replace_file(const std::string& from, const std::string& to);

[[nodiscard]] int remove_file(const std::string& path);

// What read_small_file reads at most, unless told otherwise: more than
// any LaTeX log or .aux, less than would strain the memory.
inline constexpr std::size_t SMALL_FILE_LIMIT = std::size_t{64} << 20;

// Reads a file of at most limit bytes whole; returns 0 or the errno, EFBIG
// for a longer one, which is read no further.
[[nodiscard]] int read_small_file(const std::string& path, std::string& text,
                                  std::size_t limit = SMALL_FILE_LIMIT);

// Whether both paths name one existing file.
[[nodiscard]] bool same_file(const std::string& a, const std::string& b);

[[nodiscard]] bool is_regular_file(const std::string& path);

// The folder part of path ("." when it has none) and the rest.
[[nodiscard]] std::string folder_of(const std::string& path);
[[nodiscard]] std::string name_of(const std::string& path);

// path made absolute against the current folder, when it is relative.
[[nodiscard]] std::string absolute_path(const std::string& path);

class FileSource final : public ByteSource {
public:
    explicit FileSource(int fd) : fd_(fd) {}
    [[nodiscard]] ReadResult read(unsigned char* buffer, std::size_t capacity) override;

private:
    int fd_;
};

class FileSink final : public ByteSink {
public:
    explicit FileSink(int fd) : fd_(fd) {}
    [[nodiscard]] int write(const unsigned char* data, std::size_t length) override;

private:
    int fd_;
};

}  // namespace tavlon
