// The entry of each program on Windows. Windows gives a program its
// arguments in UTF-16, and the front ends take UTF-8, as on Linux: this
// entry converts them and calls the front end's main, which the build
// compiles under the name utf8_main on Windows.
#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <string>
#include <vector>

#include "platform/win32.h"

int utf8_main(int argc, char** argv);

int wmain(int argc, wchar_t** wide_argv)
{
    std::vector<std::string> arguments;
    arguments.reserve(static_cast<std::size_t>(argc));
    for (int i = 0; i < argc; ++i) {
        arguments.push_back(tavlon::narrow(wide_argv[i]));
    }
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);

    // The same bytes as on Linux, with no CR put before LF; a console shows
    // the UTF-8 of file names right, and gets its own code page back after.
    (void)::_setmode(::_fileno(stdout), _O_BINARY);
    (void)::_setmode(::_fileno(stderr), _O_BINARY);
    const UINT console_page = ::GetConsoleOutputCP();
    (void)::SetConsoleOutputCP(CP_UTF8);
    const int status = utf8_main(argc, argv.data());
    (void)std::fflush(stdout);
    (void)std::fflush(stderr);
    if (console_page != 0) {
        (void)::SetConsoleOutputCP(console_page);
    }
    return status;
}
