// What the Windows files of the library, the entry and the tests share: the
// library's UTF-8 strings as Windows's UTF-16 ones and back, Windows error
// codes as the errno values the front ends report, and starting a program
// with a command line it parses back into the very arguments.
#pragma once

#include <string>
#include <vector>

#include <windows.h>

namespace tavlon {

[[nodiscard]] std::wstring widen(const std::string& utf8);

// A path for the wide API: UTF-16, and / made \, which Windows takes as the
// same except after \\?\, where the library's joined paths would break.
[[nodiscard]] std::wstring wide_path(const std::string& utf8);

[[nodiscard]] std::string narrow(const std::wstring& utf16);

// The errno whose message says what the Windows error means, EIO if none.
[[nodiscard]] int errno_from(DWORD windows_error);

// The arguments quoted so that the C runtime's parser (and
// CommandLineToArgvW) gives them back exactly.
[[nodiscard]] std::wstring command_line(const std::vector<std::string>& arguments);

// Inheritable handles a new process gets as its standard input, output and
// error; a null one leaves it without that stream.
struct StandardStreams {
    HANDLE input;
    HANDLE output;
    HANDLE error;
};

struct ProcessEnd {
    int error;        // 0 when the program ran and ended, else the errno of the failure
    DWORD exit_code;  // its status when it ran
};

// Runs program, a full path, with arguments (the first its name) in
// working_folder (empty: this one) and waits for it.
[[nodiscard]] ProcessEnd run_with_streams(const std::wstring& program, const std::vector<std::string>& arguments,
                                          const std::string& working_folder, const StandardStreams& streams);

}  // namespace tavlon
