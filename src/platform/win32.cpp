/*
 * Converts between the library's UTF-8 strings and Windows's UTF-16 ones, maps Windows error codes
 * onto errno values through a fixed table, and starts a program and waits for it. run_with_streams
 * ties these together: command_line widens and quotes each argument, wide_path converts the
 * working folder, and any failure of CreateProcessW or of the wait comes back through errno_from.
 */
#include "platform/win32.h"

#include <algorithm>
#include <cerrno>

namespace tavlon {

std::wstring widen(const std::string& utf8)
{
    if (utf8.empty()) {
        return {};
    }
    const int size = static_cast<int>(utf8.size());
    // The first call, given no buffer, only measures; the second fills a string of exactly that
    // length. Because size is passed explicitly, no terminating null is counted or written.
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring utf16(static_cast<std::size_t>(length), L'\0');
    (void)::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, utf16.data(), length);
    return utf16;
}

std::wstring wide_path(const std::string& utf8)
{
    std::wstring path = widen(utf8);
    std::replace(path.begin(), path.end(), L'/', L'\\');
    return path;
}

std::string narrow(const std::wstring& utf16)
{
    if (utf16.empty()) {
        return {};
    }
    const int size = static_cast<int>(utf16.size());
    // The same two passes as widen: measure, then fill.
    const int length = ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(length), '\0');
    (void)::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, utf8.data(), length, nullptr, nullptr);
    return utf8;
}

namespace {

struct ErrorPair {
    DWORD windows;
    int posix;
};

// The errors a file or process operation meets, as Linux would name them;
// a file locked by another program is "Permission denied", as the C runtime says.
constexpr ErrorPair ERROR_PAIRS[] = {
    {ERROR_FILE_NOT_FOUND, ENOENT},       {ERROR_PATH_NOT_FOUND, ENOENT},
    {ERROR_INVALID_DRIVE, ENOENT},        {ERROR_BAD_NETPATH, ENOENT},
    {ERROR_BAD_NET_NAME, ENOENT},         {ERROR_INVALID_NAME, ENOENT},
    {ERROR_ACCESS_DENIED, EACCES},        {ERROR_SHARING_VIOLATION, EACCES},
    {ERROR_LOCK_VIOLATION, EACCES},       {ERROR_NETWORK_ACCESS_DENIED, EACCES},
    {ERROR_WRITE_PROTECT, EROFS},         {ERROR_DISK_FULL, ENOSPC},
    {ERROR_HANDLE_DISK_FULL, ENOSPC},     {ERROR_FILE_EXISTS, EEXIST},
    {ERROR_ALREADY_EXISTS, EEXIST},       {ERROR_NOT_ENOUGH_MEMORY, ENOMEM},
    {ERROR_OUTOFMEMORY, ENOMEM},          {ERROR_TOO_MANY_OPEN_FILES, EMFILE},
    {ERROR_FILENAME_EXCED_RANGE, ENAMETOOLONG}, {ERROR_DIRECTORY, ENOTDIR},
    {ERROR_DIR_NOT_EMPTY, ENOTEMPTY},     {ERROR_BROKEN_PIPE, EPIPE},
    {ERROR_NO_DATA, EPIPE},               {ERROR_BAD_EXE_FORMAT, ENOEXEC},
    {ERROR_EXE_MACHINE_TYPE_MISMATCH, ENOEXEC}, {ERROR_INVALID_PARAMETER, EINVAL},
    {ERROR_OPERATION_ABORTED, EINTR},  // a wait cut short by a stop request
};

// One argument by the C runtime's rules: backslashes are literal except
// before a quote, so those before a quote, or before the closing quote,
// are doubled.
void append_quoted(const std::wstring& argument, std::wstring& line)
{
    // Only an argument with no blank, tab, newline, vertical tab or quote goes bare; an empty one
    // is quoted, so it becomes "" and still counts as an argument.
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        line += argument;
        return;
    }
    line += L'"';
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes just before a quote are doubled and one more escapes the quote, so a\"b
        // gives three backslashes and the quote: "a\\\"b". Before any other character they are
        // written as they came.
        line.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        line += c;
        backslashes = 0;
    }
    line.append(2 * backslashes, L'\\');
    line += L'"';
}

}  // namespace

int errno_from(DWORD windows_error)
{
    // The first match wins; any code not in the table gives EIO.
    for (const ErrorPair& pair : ERROR_PAIRS) {
        if (pair.windows == windows_error) {
            return pair.posix;
        }
    }
    return EIO;
}

std::wstring command_line(const std::vector<std::string>& arguments)
{
    std::wstring line;
    for (const std::string& argument : arguments) {
        if (!line.empty()) {
            line += L' ';
        }
        append_quoted(widen(argument), line);
    }
    return line;
}

ProcessEnd run_with_streams(const std::wstring& program, const std::vector<std::string>& arguments,
                            const std::string& working_folder, const StandardStreams& streams)
{
    // Kept writable because CreateProcessW may change the buffer it gets as the command line.
    std::wstring line = command_line(arguments);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = streams.input;
    startup.hStdOutput = streams.output;
    startup.hStdError = streams.error;
    const std::wstring folder = wide_path(working_folder);
    PROCESS_INFORMATION process{};
    // Handles are inherited (TRUE), so the child gets the three streams set in startup.
    if (::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                         folder.empty() ? nullptr : folder.c_str(), &startup, &process) == 0) {
        return {errno_from(::GetLastError()), 0};
    }
    ::CloseHandle(process.hThread);
    // Only the process handle is kept, to wait on and read the exit code. If either step fails,
    // error carries the errno and code stays 0.
    DWORD code = 0;
    const bool ended = ::WaitForSingleObject(process.hProcess, INFINITE) == WAIT_OBJECT_0 &&
                       ::GetExitCodeProcess(process.hProcess, &code) != 0;
    const int error = ended ? 0 : errno_from(::GetLastError());
    ::CloseHandle(process.hProcess);
    return {error, code};
}

}  // namespace tavlon
