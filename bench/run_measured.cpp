// Runs a command and appends to FILE its processor time, user and system
// seconds to the microsecond, and its peak memory in KiB, as GNU time's
// "%U %S %M" does: GNU time rounds to hundredths of a second, which a run
// of a few hundredths cannot spare.
// Usage: run_measured FILE COMMAND [ARGUMENT...]; the command's own status.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: run_measured FILE COMMAND [ARGUMENT...]\n");
        return 2;
    }
    pid_t child = 0;
    if (const int error = posix_spawnp(&child, argv[2], nullptr, nullptr, argv + 2, environ); error != 0) {
        std::fprintf(stderr, "run_measured: %s: %s\n", argv[2], std::strerror(error));
        return 127;
    }
    int status = 0;
    rusage usage{};
    while (wait4(child, &status, 0, &usage) < 0) {
        if (errno != EINTR) {
            std::fprintf(stderr, "run_measured: waiting for %s: %s\n", argv[2], std::strerror(errno));
            return 1;
        }
    }
    std::FILE* const out = std::fopen(argv[1], "a");
    const bool written = out != nullptr &&
                         std::fprintf(out, "%ld.%06ld %ld.%06ld %ld\n", static_cast<long>(usage.ru_utime.tv_sec),
                                      static_cast<long>(usage.ru_utime.tv_usec),
                                      static_cast<long>(usage.ru_stime.tv_sec),
                                      static_cast<long>(usage.ru_stime.tv_usec), usage.ru_maxrss) > 0;
    if (out == nullptr || std::fclose(out) != 0 || !written) {
        std::fprintf(stderr, "run_measured: %s: %s\n", argv[1], std::strerror(errno));
        return 1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
