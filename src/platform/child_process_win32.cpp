// Starting a program on Windows: found on the PATH only (not in the current
// folder, where a document's folder could plant one), its arguments quoted
// into one command line, and this process's standard streams handed on.
#include "platform/child_process.h"

#include <cerrno>
#include <csignal>
#include <memory>

#include "platform/files.h"
#include "platform/stop_requests.h"
#include "platform/win32.h"

namespace tavlon {

namespace {

std::wstring environment_variable(const wchar_t* name)
{
    const DWORD size = ::GetEnvironmentVariableW(name, nullptr, 0);
    if (size == 0) {
        return {};
    }
    std::wstring value(size, L'\0');
    const DWORD length = ::GetEnvironmentVariableW(name, value.data(), size);
    value.resize(length < size ? length : 0);
    return value;
}

// The program's full path, or an empty string when no folder of the PATH
// has it; ".exe" is added to a name without an extension.
std::wstring find_on_path(const std::wstring& name)
{
    const std::wstring path = environment_variable(L"PATH");
    if (path.empty()) {
        return {};
    }
    const DWORD size = ::SearchPathW(path.c_str(), name.c_str(), L".exe", 0, nullptr, nullptr);
    if (size == 0) {
        return {};
    }
    std::wstring found(size, L'\0');
    const DWORD length = ::SearchPathW(path.c_str(), name.c_str(), L".exe", size, found.data(), nullptr);
    if (length == 0 || length >= size) {
        return {};
    }
    found.resize(length);
    return found;
}

// This process's standard streams as handles the child inherits; the
// originals may not be inheritable. A stream this process lacks stays so.
class InheritedStreams {
public:
    InheritedStreams()
    {
        const DWORD streams[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
        for (int i = 0; i < 3; ++i) {
            const HANDLE own = ::GetStdHandle(streams[i]);
            const HANDLE self = ::GetCurrentProcess();
            if (own == nullptr || own == INVALID_HANDLE_VALUE ||
                ::DuplicateHandle(self, own, self, &handles_[i], 0, TRUE, DUPLICATE_SAME_ACCESS) == 0) {
                handles_[i] = nullptr;
            }
        }
    }
    ~InheritedStreams()
    {
        for (const HANDLE handle : handles_) {
            if (handle != nullptr) {
                ::CloseHandle(handle);
            }
        }
    }
    InheritedStreams(const InheritedStreams&) = delete;
    InheritedStreams& operator=(const InheritedStreams&) = delete;

    [[nodiscard]] StandardStreams get() const { return {handles_[0], handles_[1], handles_[2]}; }

private:
    HANDLE handles_[3] = {nullptr, nullptr, nullptr};
};

BOOL WINAPI leave_to_child(DWORD event)
{
    return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? TRUE : FALSE;
}

// While the child runs, Ctrl-C and Ctrl-Break are the child's to act on: this
// process outlives it, cleans up and reports. (A handler, unlike ignoring
// them outright, is not passed on to the child.)
class InterruptsLeftToChild {
public:
    InterruptsLeftToChild() { (void)::SetConsoleCtrlHandler(leave_to_child, TRUE); }
    ~InterruptsLeftToChild() { (void)::SetConsoleCtrlHandler(leave_to_child, FALSE); }
    InterruptsLeftToChild(const InterruptsLeftToChild&) = delete;
    InterruptsLeftToChild& operator=(const InterruptsLeftToChild&) = delete;
};

// A pipe whose writing end the child inherits as its output; closed with
// this. Its buffer is read once the child has ended, and holds far more
// than the few lines of the programs run here.
class InheritedPipe {
public:
    InheritedPipe()
    {
        SECURITY_ATTRIBUTES inherited{};
        inherited.nLength = sizeof inherited;
        inherited.bInheritHandle = TRUE;
        constexpr DWORD BUFFER = 1024 * 1024;
        if (::CreatePipe(&reading_, &writing_, &inherited, BUFFER) == 0 ||
            ::SetHandleInformation(reading_, HANDLE_FLAG_INHERIT, 0) == 0) {
            error_ = errno_from(::GetLastError());
        }
    }
    ~InheritedPipe()
    {
        close_writing();
        if (reading_ != nullptr) {
            ::CloseHandle(reading_);
        }
    }
    InheritedPipe(const InheritedPipe&) = delete;
    InheritedPipe& operator=(const InheritedPipe&) = delete;

    [[nodiscard]] HANDLE writing() const { return writing_; }
    [[nodiscard]] int error() const { return error_; }

    void close_writing()
    {
        if (writing_ != nullptr) {
            ::CloseHandle(writing_);
            writing_ = nullptr;
        }
    }

    // What the child wrote, once the writing end is closed; 0 or an errno.
    [[nodiscard]] int read_all(std::string& output) const
    {
        char buffer[4096];
        for (;;) {
            DWORD got = 0;
            if (::ReadFile(reading_, buffer, sizeof buffer, &got, nullptr) == 0) {
                const DWORD why = ::GetLastError();
                return why == ERROR_BROKEN_PIPE ? 0 : errno_from(why);  // broken: all is read
            }
            if (got == 0) {
                return 0;
            }
            output.append(buffer, got);
        }
    }

private:
    HANDLE reading_ = nullptr;
    HANDLE writing_ = nullptr;
    int error_ = 0;
};

}  // namespace

ProgramRun run_program(const std::vector<std::string>& arguments, const std::string& working_folder,
                       std::string* output)
{
    std::wstring program = find_on_path(widen(arguments[0]));
    if (program.empty()) {
        return {ProgramStatus::not_found, 0, ENOENT};
    }
    // A relative folder of the PATH means one here, not in working_folder.
    program = widen(absolute_path(narrow(program)));
    const InheritedStreams streams;
    StandardStreams handed_on = streams.get();
    std::unique_ptr<InheritedPipe> pipe;
    if (output != nullptr) {
        pipe = std::make_unique<InheritedPipe>();
        if (pipe->error() != 0) {
            return {ProgramStatus::not_started, 0, pipe->error()};
        }
        handed_on.output = pipe->writing();
        handed_on.error = pipe->writing();
    }
    const InterruptsLeftToChild interrupts_left;
    const ProcessEnd end = run_with_streams(program, arguments, working_folder, handed_on);
    if (end.error != 0) {
        return {ProgramStatus::not_started, 0, end.error};
    }
    if (pipe != nullptr) {
        pipe->close_writing();
        if (const int error = pipe->read_all(*output); error != 0) {
            return {ProgramStatus::not_started, 0, error};
        }
    }
    // Windows has no signals: Ctrl-C is told as on Linux, and a crashed
    // program's status is its exception code.
    if (end.exit_code == CONTROL_C_EXIT) {  // Windows's status of a program ended by Ctrl-C
        record_stop_request(SIGINT);  // meant for the whole run, as on Linux
        return {ProgramStatus::killed, SIGINT, 0};
    }
    return {ProgramStatus::exited, static_cast<int>(end.exit_code), 0};
}

}  // namespace tavlon
