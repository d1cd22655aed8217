// Running the program under test and making its folders on Windows, with
// the library's own quoting of the command line.
#include "program_runner.h"

#include <atomic>
#include <stdexcept>

#include "platform/win32.h"

namespace tavlon {

namespace {

// A handle the child inherits; closed when the run is over.
class InheritedFile {
public:
    InheritedFile(const std::string& path, bool for_writing)
    {
        // bInheritHandle is TRUE so the child receives the handle; the two share flags let other
        // opens read or write the file while it is held.
        SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        // Writing uses CREATE_ALWAYS, which makes or empties the file; reading uses OPEN_EXISTING,
        // so a missing input fails here.
        handle_ = ::CreateFileW(widen(path).c_str(), for_writing ? GENERIC_WRITE : GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                for_writing ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle_ == INVALID_HANDLE_VALUE) {
            throw std::runtime_error("cannot open " + path);
        }
    }
    ~InheritedFile() { ::CloseHandle(handle_); }
    InheritedFile(const InheritedFile&) = delete;
    InheritedFile& operator=(const InheritedFile&) = delete;

    [[nodiscard]] HANDLE get() const { return handle_; }

private:
    HANDLE handle_;
};

}  // namespace

TempFolder::TempFolder()
{
    // Shared by every TempFolder of the process; with the process id it makes names such as
    // tavlon-test-4242-0, then tavlon-test-4242-1, so a name already taken only uses up one of the
    // 100 attempts.
    static std::atomic<unsigned> counter{0};
    wchar_t base[MAX_PATH + 1];
    const DWORD length = ::GetTempPathW(MAX_PATH + 1, base);
    // The length excludes the terminating zero; a value above MAX_PATH means the buffer was too
    // small for the path.
    if (length == 0 || length > MAX_PATH) {
        throw std::runtime_error("no folder for temporary files");
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::wstring name = L"tavlon-test-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                                  std::to_wstring(counter++);
        const std::wstring folder = std::wstring(base, length) + name;
        if (::CreateDirectoryW(folder.c_str(), nullptr) != 0) {
            root_ = narrow(folder);
            return;
        }
    }
    throw std::runtime_error("cannot make a temporary folder");
}

RunResult run_command(const std::vector<std::string>& argv, const std::string& stdin_path)
{
    TempFolder capture;
    RunResult result;
    {
        // Callers name no input as /dev/null, the POSIX device; Windows spells that device NUL.
        const InheritedFile input(stdin_path == "/dev/null" ? "NUL" : stdin_path, false);
        const InheritedFile output(capture.path("stdout"), true);
        const InheritedFile error(capture.path("stderr"), true);
        const ProcessEnd end =
            run_with_streams(widen(argv[0]), argv, "", {input.get(), output.get(), error.get()});
        if (end.error != 0) {
            throw std::runtime_error("cannot start " + argv[0]);
        }
        // The exit code is unsigned; the cast turns 0xC000013A into -1073741510, and the tests
        // expect that same cast value.
        result.status = static_cast<int>(end.exit_code);
    }
    // Read only after the block has closed the three handles this process held on the files.
    result.out = read_file(capture.path("stdout"));
    result.err = read_file(capture.path("stderr"));
    return result;
}

bool running_as_root()
{
    return false;
}

bool running_on_windows()
{
    return true;
}

}  // namespace tavlon
