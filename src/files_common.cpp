// The file operations that are the same on every platform, built on the
// platform's own in files_posix.cpp or files_win32.cpp.
#include "files.h"

#include <atomic>
#include <cerrno>
#include <cstdio>

#include "files_platform.h"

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

// Names unique to this process and call; a name taken by someone else is
// passed over.
std::string unique_name(const std::string& target, const char* kind)
{
    static std::atomic<unsigned> counter{0};
    char suffix[64];
    (void)std::snprintf(suffix, sizeof suffix, ".%s-%ld-%u", kind, process_id(), counter++);
    const std::string folder = folder_of(target);
    return folder + "/." + name_of(target) + suffix;
}

constexpr int NAME_TRIES = 100;

}  // namespace

PathResult create_file_beside(const std::string& target, int& fd)
{
    for (int attempt = 0; attempt < NAME_TRIES; ++attempt) {
        std::string path = unique_name(target, "tmp");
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

}  // namespace tavlon
