// What only Windows has: other spellings of one path, files locked by
// another program or marked read-only, and tavlon-makeindex starting
// kpsewhich through the PATH with a command line it must quote.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "program_runner.h"
#include "platform/win32.h"

namespace tavlon {
namespace {

const std::string SAMPLE = "\\indexentry{\\IeC {\\CYRYA }\\IeC {\\cyrk }}{1}\n";
const std::string OLD_OUTPUT = "an earlier output that must stay as it was\n";
const std::string SAME_FILE = "Cannot open output file: Input file and output file are the same\n";

// Turns a relative or slash-separated path into a full one; if the call fails or the result needs
// MAX_PATH characters or more, the path comes back unchanged.
std::string full_path(const std::string& path)
{
    wchar_t full[MAX_PATH];
    const DWORD length = ::GetFullPathNameW(widen(path).c_str(), MAX_PATH, full, nullptr);
    return length > 0 && length < MAX_PATH ? narrow(std::wstring(full, length)) : path;
}

// Same fallback as full_path: on failure or a result too long for the buffer, the given path is
// returned.
std::string short_path(const std::string& path)
{
    wchar_t short_form[MAX_PATH];
    const DWORD length = ::GetShortPathNameW(widen(path).c_str(), short_form, MAX_PATH);
    return length > 0 && length < MAX_PATH ? narrow(std::wstring(short_form, length)) : path;
}

std::string replaced(std::string text, char from, char to)
{
    std::replace(text.begin(), text.end(), from, to);
    return text;
}

std::string upper_case(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

struct Spelling {
    const char* what;
    std::function<std::string(const std::string&)> spell;  // of the full path, with backslashes
};

// Each row spells the same file another way: C:\T\x\input file.idx becomes C:\T\x\.\sub\..\input
// file.idx in the third row and \\?\C:\T\x\input file.idx in the fourth.
const Spelling SPELLINGS[] = {
    {"other case", upper_case},
    {"forward slashes", [](const std::string& p) { return replaced(p, '\\', '/'); }},
    {"a .\\ and a ..\\ inside", [](const std::string& p) {
         // name is the position of the last backslash, so the inserted .\sub\.. lands just before
         // the file name.
         const std::size_t name = p.rfind('\\');
         return p.substr(0, name) + "\\.\\sub\\.." + p.substr(name);
     }},
    {"the \\\\?\\ form", [](const std::string& p) { return "\\\\?\\" + p; }},
    {"the \\\\.\\ device form", [](const std::string& p) { return "\\\\.\\" + p; }},
    {"the 8.3 short name", short_path},
};

TEST(WindowsProgram, RefusesTheInputSpelledOtherwise)
{
    TempFolder dir;
    // A full path with backslashes only, since every spelling is built from that form.
    const std::string input = replaced(full_path(dir.path("input file.idx")), '/', '\\');
    write_file(input, SAMPLE);
    for (const Spelling& spelling : SPELLINGS) {
        const std::string other = spelling.spell(input);
        // Tried in both orders: the other spelling as output, then as input.
        const RunResult run = run_command(tavlon_command({input, other}));
        EXPECT_EQ(run.status, 1) << spelling.what << ": " << other;
        EXPECT_EQ(run.err, SAME_FILE) << spelling.what << ": " << other;
        const RunResult swapped = run_command(tavlon_command({other, input}));
        EXPECT_EQ(swapped.err, SAME_FILE) << spelling.what << ": " << other;
        EXPECT_EQ(read_file(input), SAMPLE) << spelling.what;
    }
}

// A handle held by this test, as another program would hold it.
class HeldFile {
public:
    // The attributes are set before the handle opens, so a file marked read-only is already marked
    // when the program tries it.
    HeldFile(const std::string& path, DWORD share, DWORD attributes) : path_(path)
    {
        EXPECT_NE(::SetFileAttributesW(widen(path).c_str(), attributes), 0) << path;
        handle_ = ::CreateFileW(widen(path).c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, 0, nullptr);
        EXPECT_NE(handle_, INVALID_HANDLE_VALUE) << path;
    }
    // Normal attributes are restored first, so a file that was read-only can afterwards be written
    // or deleted.
    ~HeldFile()
    {
        (void)::SetFileAttributesW(widen(path_).c_str(), FILE_ATTRIBUTE_NORMAL);
        ::CloseHandle(handle_);
    }
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;

private:
    std::string path_;
    HANDLE handle_;
};

struct Refusal {
    const char* what;
    const char* held;  // the file held, "in.idx" or "out.idx"
    DWORD share;  // what the holder lets others do
    std::string report;
};

// Share 0 makes every other open fail; FILE_SHARE_READ lets others read but not write, which still
// keeps the program from opening out.idx for writing.
const Refusal REFUSALS[] = {
    {"input locked by another program", "in.idx", 0, "Cannot open input file: Permission denied\n"},
    {"output locked by another program", "out.idx", 0, "Cannot open output file: Permission denied\n"},
    {"output open for reading only, by a viewer", "out.idx", FILE_SHARE_READ,
     "Cannot open output file: Permission denied\n"},
};

TEST(WindowsProgram, RefusesLockedFilesAndLosesNothing)
{
    for (const Refusal& refusal : REFUSALS) {
        TempFolder dir;
        write_file(dir.path("in.idx"), SAMPLE);
        write_file(dir.path("out.idx"), OLD_OUTPUT);
        RunResult run;
        {
            // Held only for the run: the block closes it before read_file, which a share of 0
            // would also refuse.
            const HeldFile held(dir.path(refusal.held), refusal.share, FILE_ATTRIBUTE_NORMAL);
            run = run_command(tavlon_command({dir.path("in.idx"), dir.path("out.idx")}));
        }
        EXPECT_EQ(run.status, 1) << refusal.what;
        EXPECT_EQ(run.out + run.err, refusal.report) << refusal.what;
        EXPECT_EQ(read_file(dir.path("in.idx")), SAMPLE) << refusal.what;
        EXPECT_EQ(read_file(dir.path("out.idx")), OLD_OUTPUT) << refusal.what;
    }
}

// Opens with write access only to learn whether the read-only mark is enforced, and closes the
// handle at once without writing.
bool opens_for_writing(const std::string& path)
{
    const HANDLE handle = ::CreateFileW(widen(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return false;
    }
    ::CloseHandle(handle);
    return true;
}

TEST(WindowsProgram, KeepsAReadOnlyOutputAndReadsAReadOnlyInput)
{
    TempFolder dir;
    write_file(dir.path("in.idx"), SAMPLE);
    write_file(dir.path("out.idx"), OLD_OUTPUT);
    // The input is read-only and held open with both sharing flags, and the program must still be
    // able to read it.
    const HeldFile input(dir.path("in.idx"), FILE_SHARE_READ | FILE_SHARE_WRITE, FILE_ATTRIBUTE_READONLY);
    const RunResult run = run_command(tavlon_command({dir.path("in.idx"), dir.path("new.idx")}));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(read_file(dir.path("new.idx")), "\\indexentry{\xDF\xEA}{1}\n");

    const HeldFile output(dir.path("out.idx"), FILE_SHARE_READ | FILE_SHARE_WRITE, FILE_ATTRIBUTE_READONLY);
    // Where a write open still succeeds, the refusal below cannot be observed, so the rest of the
    // test is skipped.
    if (opens_for_writing(dir.path("out.idx"))) {
        GTEST_SKIP() << "the read-only mark is not enforced here (Wine run by root keeps it as a file mode)";
    }
    const RunResult refused = run_command(tavlon_command({dir.path("in.idx"), dir.path("out.idx")}));
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "Cannot open output file: Permission denied\n");
    EXPECT_EQ(read_file(dir.path("out.idx")), OLD_OUTPUT);
}

// tavlon-makeindex with the stand-in kpsewhich of the test build, found on
// the PATH in a folder of a Cyrillic name with a blank. The runs that sort
// need ICU's DLLs beside the program or on the PATH.
class ScopedVariable {
public:
    ScopedVariable(const wchar_t* name, const std::string& value) : name_(name)
    {
        // With a size of 0 the call returns the buffer size needed, counting the terminating zero,
        // and 0 if the variable does not exist.
        const DWORD size = ::GetEnvironmentVariableW(name, nullptr, 0);
        had_ = size > 0;
        if (had_) {
            old_.resize(size);
            // The second call returns the length without the terminating zero, so this resize
            // drops it.
            old_.resize(::GetEnvironmentVariableW(name, old_.data(), size));
        }
        (void)::SetEnvironmentVariableW(name, widen(value).c_str());
    }
    // A null value removes the variable, so a variable that did not exist before is deleted again.
    ~ScopedVariable() { (void)::SetEnvironmentVariableW(name_, had_ ? old_.c_str() : nullptr); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object; every use here passes a
    // literal.
    const wchar_t* name_;
    bool had_ = false;
    std::wstring old_;
};

// Splits on LF without producing a final empty line: "a\nb\n" and "a\nb" both give {a, b}, and an
// empty text gives no lines.
std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end - at));
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

std::set<std::string> names_in(const std::string& folder)
{
    std::set<std::string> names;
    // Names are collected as UTF-8 so they compare equal with the Cyrillic literals in the tests.
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::u8path(folder))) {
        names.insert(entry.path().filename().u8string());
    }
    return names;
}

class FinderStart : public testing::Test {
protected:
    // Members are initialised in declaration order, so dir_ exists before root_ reads it and root_
    // is set before the ScopedVariables use it. Those are declared last, so they are undone first,
    // before dir_ goes. PATH holds only the new bin folder and system32.
    FinderStart()
        : root_(replaced(full_path(dir_.root()), '/', '\\')),
          documents_(root_ + "\\Иван Петров\\Документы"),
          index_(documents_ + "\\глава 1.idx"),
          sorted_(documents_ + "\\глава 1.ind"),
          record_(root_ + "\\record.txt"),
          style_(root_ + "\\Программы TeX\\стиль TeX.ist"),
          path_(L"PATH", root_ + "\\Программы TeX\\bin;C:\\windows\\system32"),
          record_variable_(L"TAVLON_STANDIN_RECORD", record_),
          answer_variable_(L"TAVLON_STANDIN_ANSWER", style_)
    {
        std::filesystem::create_directories(std::filesystem::u8path(documents_));
        std::filesystem::create_directories(std::filesystem::u8path(root_ + "\\Программы TeX\\bin"));
        // The program at KPSEWHICH_STANDIN is copied in as kpsewhich.exe, into a folder whose name
        // has a blank and Cyrillic letters.
        std::filesystem::copy_file(std::filesystem::u8path(KPSEWHICH_STANDIN),
                                   std::filesystem::u8path(root_ + "\\Программы TeX\\bin\\kpsewhich.exe"));
        write_file(style_, "preamble \"\\\\begin{theindex}\\n\"\n");
        write_file(index_, SAMPLE + "\\indexentry{\\IeC {\\cyra }\\IeC {\\cyryo }}{2}\n");
        // The .ind starts as OLD_OUTPUT, so tests can tell whether a run replaced it.
        write_file(sorted_, OLD_OUTPUT);
        // The language comes from the document's .aux, found beside the index.
        write_file(documents_ + "\\глава 1.aux", "\\babel@aux{ukrainian}{}\n");
    }

    [[nodiscard]] RunResult run_makeindex(const std::vector<std::string>& args) const
    {
        return run_command(makeindex_command(args));
    }

    // What the document's folder holds, besides the files a run may leave.
    [[nodiscard]] std::set<std::string> documents() const
    {
        // The log a run may leave is removed from the set, so the rest can be compared with
        // untouched_.
        std::set<std::string> names = names_in(documents_);
        names.erase("глава 1.ilg");
        return names;
    }

    TempFolder dir_;
    std::string root_;
    std::string documents_;
    std::string index_;
    std::string sorted_;
    std::string record_;
    std::string style_;
    // The three files the constructor makes in the document's folder.
    const std::set<std::string> untouched_ = {"глава 1.aux", "глава 1.idx", "глава 1.ind"};

private:
    ScopedVariable path_;
    ScopedVariable record_variable_;
    ScopedVariable answer_variable_;
};

// Style names that the command line must quote: blanks, quotes, backslashes
// before a quote or at the end, Cyrillic letters. (An empty one is refused
// before anything runs.)
const std::vector<std::string> AWKWARD_VALUES = {
    "два слова", "\"в кавычках\"", "a\\\\\"b",
    "конец\\", "конец\\\\ ", "\\\\сервер\\папка\\", "tab\there",
};

TEST_F(FinderStart, PassesTheStyleNameAsGivenAndLeavesNothingBehind)
{
    for (const std::string& value : AWKWARD_VALUES) {
        (void)run_makeindex({"-s", value, index_});  // sorting needs ICU, finding not
        // The record file's first line is the folder, as the erase below assumes, and the lines
        // after it must be exactly the three arguments.
        std::vector<std::string> recorded = lines_of(read_file(record_));
        ASSERT_FALSE(recorded.empty()) << value;
        recorded.erase(recorded.begin());  // the folder it ran in
        EXPECT_EQ(recorded, (std::vector<std::string>{"kpsewhich", "-format=ist", value}));
        // documents() ignores the log, so no other file may be left beside the index.
        EXPECT_EQ(documents(), untouched_) << value;
    }
}

// A style kpsewhich does not find; or kpsewhich ended by Ctrl-C, which stops the run.
TEST_F(FinderStart, TakesAFailedSearchForNoSuchStyle)
{
    // Not found; or ended by Ctrl-C, which was meant for the whole run.
    const struct {
        const char* status;
        int exit_code;
        std::string why;
    } cases[] = {
        {"1", 1, "нет.ist: no such style file, here or in TeX's folders"},
        {"0xC000013A", static_cast<int>(CONTROL_C_EXIT), "stopped by signal 2 (SIGINT)"},
    };
    for (const auto& c : cases) {
        // Destroyed at the end of each case, so the next case starts without the previous status.
        const ScopedVariable exit_status(L"TAVLON_STANDIN_STATUS", c.status);
        const RunResult run = run_makeindex({"-s", "нет.ist", index_});
        // CONTROL_C_EXIT is 0xC000013A; cast to int it is -1073741510, the same value run_command
        // reports after its own cast.
        EXPECT_EQ(run.status, c.exit_code);
        EXPECT_EQ(run.err, "tavlon-makeindex: " + c.why + "; " + sorted_ + " left as it was\n");
        EXPECT_EQ(read_file(sorted_), OLD_OUTPUT);
        // names_in here, not documents(), so a failed run may not leave a log either.
        EXPECT_EQ(names_in(documents_), untouched_);
    }
}

// Sorted with TeX's style as kpsewhich found it; the escapes come back.
TEST_F(FinderStart, SortsWithTheStyleFound)
{
    // The style is named without .ist and with a blank in the name.
    const RunResult run = run_makeindex({"-q", "-s", "стиль TeX", index_});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(read_file(sorted_).find("\\item \\IeC {\\CYRYA }\\IeC {\\cyrk }, 1"), std::string::npos)
        << read_file(sorted_);
}

// A device is written where it stands, never replaced by a file.
TEST_F(FinderStart, WritesTheLogToADeviceWhereItStands)
{
    // NUL is a device, and names_in checks that no log file appears in the document's folder while
    // the .ind is still rewritten.
    const RunResult run = run_makeindex({"-t", "NUL", index_});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(read_file(sorted_), OLD_OUTPUT);
    EXPECT_EQ(names_in(documents_), untouched_);
}

// In the \\?\ form, which lifts the limit of 260 characters, only \ parts a path.
TEST_F(FinderStart, WorksOnAPathInTheLongForm)
{
    // Unlike the device run, this run is expected to leave the .ilg log beside the index.
    const RunResult run = run_makeindex({"\\\\?\\" + index_});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(read_file(sorted_), OLD_OUTPUT);
    EXPECT_EQ(names_in(documents_), (std::set<std::string>{"глава 1.aux", "глава 1.idx", "глава 1.ind", "глава 1.ilg"}));
}

TEST_F(FinderStart, LooksOnlyOnThePath)
{
    // Overrides the fixture's PATH for this test only; it is destroyed before the fixture's own
    // variable restores the outer value.
    const ScopedVariable path(L"PATH", "C:\\windows\\system32");
    const RunResult run = run_makeindex({"-s", "стиль TeX", index_});
    EXPECT_EQ(run.status, 1);
    // rfind starting at position 0 can only match at the start, so this checks a prefix.
    EXPECT_EQ(run.err.rfind("tavlon-makeindex: kpsewhich: not found on the PATH", 0), 0u) << run.err;
    // No record file means kpsewhich never ran.
    EXPECT_FALSE(file_exists(record_));
}

TEST_F(FinderStart, RefusesAnOutputThatIsTheIndexSpelledOtherwise)
{
    // Upper-casing the whole path spells the same file differently, since Windows compares file
    // names without regard to case by default.
    const RunResult run = run_makeindex({"-o", upper_case(index_), index_});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "tavlon-makeindex: " + upper_case(index_) + ": is an input index; refusing to write over it\n");
    EXPECT_EQ(read_file(sorted_), OLD_OUTPUT);
}

}  // namespace
}  // namespace tavlon
