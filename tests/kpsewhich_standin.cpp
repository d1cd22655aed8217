// A stand-in for kpsewhich on Windows, to test how tavlon-makeindex starts
// it. It writes its working folder and then its arguments, one a line in
// UTF-8, to the file TAVLON_STANDIN_RECORD names, and exits with the status
// in TAVLON_STANDIN_STATUS, if set; else it answers with the path in
// TAVLON_STANDIN_ANSWER, as kpsewhich names the style it found.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "platform/win32.h"

namespace {

std::string variable(const wchar_t* name)
{
    const wchar_t* value = ::_wgetenv(name);
    return value == nullptr ? std::string() : tavlon::narrow(value);
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    std::ofstream record(std::filesystem::u8path(variable(L"TAVLON_STANDIN_RECORD")), std::ios::binary);
    record << tavlon::narrow(std::filesystem::current_path().wstring()) << '\n';
    for (int i = 0; i < argc; ++i) {
        record << tavlon::narrow(argv[i]) << '\n';
    }
    if (const std::string status = variable(L"TAVLON_STANDIN_STATUS"); !status.empty()) {
        // As Windows's exit codes, up to 0xFFFFFFFF (0xC000013A: ended by Ctrl-C).
        return static_cast<int>(std::strtoul(status.c_str(), nullptr, 0));
    }
    std::cout << variable(L"TAVLON_STANDIN_ANSWER") << '\n';  // a console's line end, \r\n
    return 0;
}
