// The file operations that are the same on every platform, built on the
// platform's own in files_posix.cpp or files_win32.cpp.
#include "platform/files.h"

#include <atomic>
#include <cerrno>
#include <cstdio>

#include "platform/files_platform.h"

namespace tavlon {

int read_small_file(const std::string& path, std::string& text, std::size_t limit)
{
    const OpenResult opened = open_for_reading(path.c_str());
    if (opened.status != OpenStatus::ok) {
        return opened.error;
    }
    FileSource source(opened.fd);
    text.clear();
    unsigned char buffer[16 * 1024];
    for (;;) {
        const ReadResult got = source.read(buffer, sizeof buffer);
        if (got.error != 0 || got.count == 0) {
            (void)close_file(opened.fd);
            return got.error;
        }
        if (got.count > limit - text.size()) {
            (void)close_file(opened.fd);  // read only: nothing to lose
            return EFBIG;
        }
        text.append(reinterpret_cast<const char*>(buffer), got.count);
    }
}

namespace {

constexpr char TEMPORARY_HEAD[] = ".tavlon-";
constexpr char TEMPORARY_TAIL[] = ".tmp";

std::string in_folder(const std::string& folder, const char* name)
{
    std::string path = folder;
    path += '/';
    path += name;
    return path;
}

// Names unique to this process and call, and short, whatever the target's
// name; a name taken by someone else is passed over.
std::string unique_name(const std::string& target)
{
    static std::atomic<unsigned> counter{0};
    char name[64];
    (void)std::snprintf(name, sizeof name, "%s%ld-%u%s", TEMPORARY_HEAD, process_id(), counter++, TEMPORARY_TAIL);
    return in_folder(folder_of(target), name);
}

constexpr int NAME_TRIES = 100;

// The digits at name's position at, up to the character end; at is moved
// past them. False when there are none, or too many to be a number here.
bool read_number(const std::string& name, std::size_t& at, char end, long& number)
{
    const std::size_t start = at;
    number = 0;
    while (at < name.size() && name[at] >= '0' && name[at] <= '9' && at - start < 9) {
        number = number * 10 + (name[at] - '0');
        ++at;
    }
    return at > start && at < name.size() && name[at] == end;
}

// The process of a name unique_name made, or 0 for any other name.
long maker_of(const std::string& name)
{
    const std::string head = TEMPORARY_HEAD;
    const std::string tail = TEMPORARY_TAIL;
    if (name.size() <= head.size() + tail.size() || name.compare(0, head.size(), head) != 0 ||
        name.compare(name.size() - tail.size(), tail.size(), tail) != 0) {
        return 0;
    }
    std::size_t at = head.size();
    long pid = 0;
    long count = 0;
    if (!read_number(name, at, '-', pid) || !read_number(name, ++at, '.', count)) {
        return 0;
    }
    return at + tail.size() == name.size() ? pid : 0;
}

}  // namespace

PathResult create_file_beside(const std::string& target, int& fd)
{
    for (int attempt = 0; attempt < NAME_TRIES; ++attempt) {
        std::string path = unique_name(target);
        const OpenResult created = create_new_file(path.c_str());
        if (created.status == OpenStatus::ok) {
            fd = created.fd;
            return {0, std::move(path)};
        }
        if (created.error != EEXIST) {
            return {created.error, {}};
        }
    }
    return {EEXIST, {}};
}

void remove_abandoned_files(const std::string& folder)
{
    for (const std::string& name : names_in_folder(folder)) {
        const long pid = maker_of(name);
        const std::string path = in_folder(folder, name.c_str());
        if (pid > 0 && pid != process_id() && is_abandoned(path, pid)) {
            (void)remove_file(path);
        }
    }
}

}  // namespace tavlon
