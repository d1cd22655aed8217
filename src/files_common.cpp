// The file operations that are the same on every platform, built on the
// platform's own in files_posix.cpp or files_win32.cpp.
#include "files.h"

namespace tavlon {

int read_small_file(const std::string& path, std::string& text)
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
        text.append(reinterpret_cast<const char*>(buffer), got.count);
    }
}

}  // namespace tavlon
