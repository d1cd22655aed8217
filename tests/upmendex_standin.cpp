// A stand-in for upmendex on Windows, to test how tavlon-makeindex starts it.
// It writes its working folder and then its arguments, one a line in UTF-8,
// to the file TAVLON_STANDIN_RECORD names, and exits with the status in
// TAVLON_STANDIN_STATUS, if set. With status 0 it "sorts" as upmendex
// would be asked to: the input files, unsorted, go to the -o file, and the
// -t file says that every entry was accepted.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "win32.h"

namespace {

std::string variable(const wchar_t* name)
{
    const wchar_t* value = ::_wgetenv(name);
    return value == nullptr ? std::string() : tavlon::narrow(value);
}

std::string read_whole(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The lines that begin with \indexentry, as tavlon-makeindex counts them.
std::size_t entries_in(const std::string& index)
{
    const std::string keyword = "\\indexentry";
    const std::string line_head = "\n" + keyword;
    std::size_t entries = index.compare(0, keyword.size(), keyword) == 0 ? 1 : 0;
    for (std::size_t at = index.find(line_head); at != std::string::npos; at = index.find(line_head, at + 1)) {
        ++entries;
    }
    return entries;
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

    std::filesystem::path output;
    std::filesystem::path log;
    std::string sorted;
    bool inputs = false;
    for (int i = 1; i < argc; ++i) {
        const std::wstring argument = argv[i];
        if (inputs) {
            sorted += read_whole(std::filesystem::path(argument));
        } else if (argument == L"--") {
            inputs = true;
        } else if (argument == L"-o" && i + 1 < argc) {
            output = argv[++i];
        } else if (argument == L"-t" && i + 1 < argc) {
            log = argv[++i];
        } else if (argument == L"-s" || argument == L"-p") {
            ++i;  // its value
        }
    }
    std::ofstream(output, std::ios::binary) << sorted;
    std::ofstream(log, std::ios::binary) << "(" << entries_in(sorted) << " entries accepted, 0 rejected).\n";
    return 0;
}
