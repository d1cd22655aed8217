// The built program, run as a user runs it, against real files and devices.
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "convert/letter_table.h"
#include "program_runner.h"
#include "reference_model.h"

namespace tavlon {
namespace {

// Compared byte for byte with what the program prints on standard output when it gets fewer than
// two arguments.
const std::string USAGE =
    "Make Russian index from TeX idx-file.\n"
    "Must be performed BEFORE makeindex!\n"
    "The program replaces the Russian letters,\n"
    "produced by TeX in the style \"\\IeC {\\cyra }\",\n"
    "by normal Russian letters in Windows CP-1251\n"
    "encoding. Windows is choosed, because\n"
    "the codes of Russian letters\n"
    "are ordered in Windows encoding.\n"
    "\n"
    "Usage:\n"
    "    tavlon input-file output-file\n";

const std::string SAMPLE = "\\indexentry{\\IeC {\\CYRYA }\\IeC {\\cyrk }}{1}\n";
// What the program must write for SAMPLE: each of the two escapes becomes a single byte and the
// rest of the line stays as it was.
const std::string SAMPLE_CONVERTED = "\\indexentry{\xDF\xEA}{1}\n";
const std::string OLD_OUTPUT = "an earlier output that must stay as it was\n";

const std::string SOURCE_DIR = TAVLON_SOURCE_DIR;

std::filesystem::path fs_path(const std::string& path)
{
    // u8path reads the string as UTF-8, so the Cyrillic folder names keep their letters on
    // Windows, where a plain narrow string would go through the local code page.
    return std::filesystem::u8path(path);
}

std::string repeated(const std::string& text, std::size_t times)
{
    std::string result;
    for (std::size_t i = 0; i < times; ++i) {
        result += text;
    }
    return result;
}

TEST(Program, TooFewArgumentsPrintTheUsage)
{
    TempFolder dir;
    write_file(dir.path("in.idx"), SAMPLE);
    // Zero arguments, then one: both runs must print the usage with status 1 and nothing on
    // standard error.
    for (const auto& args : std::vector<std::vector<std::string>>{{}, {dir.path("in.idx")}}) {
        const RunResult run = run_command(tavlon_command(args));
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, USAGE);
        EXPECT_EQ(run.err, "");
    }
    // With one argument the input path must not be taken as an output and overwritten.
    EXPECT_EQ(read_file(dir.path("in.idx")), SAMPLE);
}

TEST(Program, ConvertsAndEmptiesAnExistingOutputFirst)
{
    TempFolder dir;
    write_file(dir.path("in.idx"), SAMPLE);
    // Twice OLD_OUTPUT is longer than the converted text, so an output opened without truncation
    // would keep a tail of the old file.
    write_file(dir.path("out.idx"), OLD_OUTPUT + OLD_OUTPUT);
    const RunResult run = run_command(tavlon_command({dir.path("in.idx"), dir.path("out.idx")}));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out + run.err, "");
    EXPECT_EQ(read_file(dir.path("out.idx")), SAMPLE_CONVERTED);
    EXPECT_EQ(read_file(dir.path("in.idx")), SAMPLE);
}

TEST(Program, ExtraArgumentsAreIgnored)
{
    TempFolder dir;
    write_file(dir.path("in.idx"), SAMPLE);
    const RunResult run =
        run_command(tavlon_command({dir.path("in.idx"), dir.path("out.idx"), dir.path("third"), "-x"}));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(read_file(dir.path("out.idx")), SAMPLE_CONVERTED);
    // Only the first two arguments count; the third path must not be created as an output.
    EXPECT_FALSE(file_exists(dir.path("third")));
}

// Runs script with sh in dir, where the shell function tavlon runs the
// program under test.
RunResult run_in_shell(const TempFolder& dir, const std::string& script)
{
    // Each word of the command is single-quoted, so a path with blanks stays one word; "$@" then
    // passes the function's own arguments after them.
    std::string function = "tavlon() { ";
    for (const std::string& word : tavlon_command({})) {
        function += "'" + word + "' ";
    }
    function += "\"$@\"; }; ";
    // With sh -c, the word after the script becomes $0 and the folder becomes $1, so cd "$1"
    // enters the folder without writing its path into the script.
    return run_command({"sh", "-c", function + "cd \"$1\" && " + script, "sh", dir.root()});
}

TEST(Program, PipesThroughStandardInputAndOutput)
{
    if (running_on_windows()) {
        GTEST_SKIP() << "Windows has no /dev/stdin or /dev/stdout";
    }
    TempFolder dir;
    write_file(dir.path("in.idx"), SAMPLE);
    // There are pipes on both ends, so /dev/stdin and /dev/stdout are not regular files here.
    const RunResult piped = run_in_shell(dir, "cat in.idx | tavlon /dev/stdin /dev/stdout | cat > out.idx");
    EXPECT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(piped.err, "");
    EXPECT_EQ(read_file(dir.path("out.idx")), SAMPLE_CONVERTED);
}

// A thesis in a user's folder: names in Cyrillic, with blanks.
TEST(Program, ConvertsBetweenPathsInAnyScript)
{
    TempFolder dir;
    // Cyrillic folder names, one with a blank, made two levels deep by create_directories.
    const std::string folder = dir.path("Иван Петров/Документы");
    std::filesystem::create_directories(fs_path(folder));
    write_file(folder + "/глава 1.idx", SAMPLE);
    const RunResult run = run_command(tavlon_command({folder + "/глава 1.idx", folder + "/указатель.idx"}));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(read_file(folder + "/указатель.idx"), SAMPLE_CONVERTED);
    // The same path as input and output is refused with a report, and the input keeps its bytes.
    const RunResult same = run_command(tavlon_command({folder + "/глава 1.idx", folder + "/глава 1.idx"}));
    EXPECT_EQ(same.err, "Cannot open output file: Input file and output file are the same\n");
    EXPECT_EQ(read_file(folder + "/глава 1.idx"), SAMPLE);
}

// Output to standard output by its name goes on where the shell left it,
// and is never the input.
struct StandardOutput {
    const char* script;
    std::string output;  // out.idx after the run; it holds OLD_OUTPUT before
    std::string report;  // standard error; status 1 unless empty
    // Only the row where the shell empties in.idx gives a fourth value; every other row expects
    // in.idx unchanged.
    std::string input = SAMPLE;  // in.idx after the run
};

const std::string SAME_FILE = "Cannot open output file: Input file and output file are the same\n";

// In order, the rows cover these cases. A group redirect, where tavlon must write after HEADER or
// before FOOTER. An append through >>. Standard output aimed at in.idx, which must be refused
// whether in.idx is named or arrives on standard input. File descriptor 1 opened only for reading,
// which fails with EBADF.
const StandardOutput STANDARD_OUTPUTS[] = {
    {"{ echo HEADER; tavlon in.idx /dev/stdout; } > out.idx", "HEADER\n" + SAMPLE_CONVERTED, ""},
    {"tavlon in.idx /dev/fd/1 >> out.idx", OLD_OUTPUT + SAMPLE_CONVERTED, ""},
    {"{ tavlon in.idx /proc/self/fd/1; echo FOOTER; } > out.idx", SAMPLE_CONVERTED + "FOOTER\n", ""},
    {"tavlon in.idx /dev/stdout >> in.idx", OLD_OUTPUT, SAME_FILE},
    {"tavlon /dev/stdin /dev/stdout < in.idx >> in.idx", OLD_OUTPUT, SAME_FILE},
    // The shell has emptied the input; tavlon must not call that a success.
    {"tavlon in.idx /dev/stdout > in.idx", OLD_OUTPUT, SAME_FILE, ""},
    {"tavlon in.idx /dev/stdout 1< out.idx", OLD_OUTPUT, "Cannot open output file: Bad file descriptor\n"},
};

TEST(Program, StandardOutputIsWrittenWhereItStands)
{
    if (running_on_windows()) {
        GTEST_SKIP() << "Windows has no /dev/stdout, /dev/fd or /proc";
    }
    // Each row gets a fresh folder and fresh files, so one row's result cannot carry into the
    // next.
    for (const StandardOutput& row : STANDARD_OUTPUTS) {
        TempFolder dir;
        write_file(dir.path("in.idx"), SAMPLE);
        write_file(dir.path("out.idx"), OLD_OUTPUT);
        const RunResult run = run_in_shell(dir, row.script);
        // An empty report means the run must succeed with status 0; any report means status 1.
        EXPECT_EQ(run.status, row.report.empty() ? 0 : 1) << row.script;
        EXPECT_EQ(run.err, row.report) << row.script;
        EXPECT_EQ(read_file(dir.path("out.idx")), row.output) << row.script;
        EXPECT_EQ(read_file(dir.path("in.idx")), row.input) << row.script;
    }
}

// 64-bit file offsets: a 32-bit build would fail to open this with EOVERFLOW.
TEST(Program, ReplacesAnOutputOver2GiB)
{
    if (running_on_windows()) {
        GTEST_SKIP() << "Windows lacks the truncate tool; its file handles have 64-bit offsets anyway";
    }
    TempFolder dir;
    write_file(dir.path("in.idx"), SAMPLE);
    // Sparse, so it takes no space; made by the system's tool, which has 64-bit offsets.
    ASSERT_EQ(run_command({"truncate", "-s", "3G", dir.path("out.idx")}).status, 0);
    // A 3 GiB file is 3221225472 bytes, above 2147483647, the largest signed 32-bit offset.
    const RunResult run = run_command(tavlon_command({dir.path("in.idx"), dir.path("out.idx")}));
    ASSERT_EQ(run.status, 0) << run.err;  // else out.idx is still 3 GiB: too much to read
    EXPECT_EQ(read_file(dir.path("out.idx")), SAMPLE_CONVERTED);
}

// An index written by LaTeX itself (T2A, cp1251 inputenc), with every letter
// in both cases, Ё, sub-entries, @ and | forms and a line of 1780 bytes.
TEST(Program, ConvertsAnIndexWrittenByLatex)
{
    TempFolder dir;
    const std::string input = SOURCE_DIR + "/examples/russian-cp1251.idx";
    const RunResult run = run_command(tavlon_command({input, dir.path("out.idx")}));
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string output = read_file(dir.path("out.idx"));
    EXPECT_EQ(output, read_file(SOURCE_DIR + "/tests/data/russian-cp1251.converted.idx"));
    // Checked twice: once against the stored expected file and once against reference_convert on
    // the same input bytes.
    EXPECT_EQ(output, reference_convert(read_file(input)));
}

// Inputs made to trip a converter up, each run through the program and
// compared with the reference model.
struct Hostile {
    const char* what;
    // Builds the input bytes when the test runs; what names the case in failure messages.
    std::function<std::string()> make;
};

std::string with_zero_at(std::string text, std::size_t position, bool inserted)
{
    if (inserted) {
        text.insert(position, 1, '\0');
    } else {
        text[position] = '\0';
    }
    return text;
}

// This escape is 17 bytes long; the cases below cut it short or put a zero byte at each of its
// positions.
const std::string LONGEST_ESCAPE = "\\IeC {\\CYRISHRT }";

const Hostile HOSTILE_INPUTS[] = {
    {"a single line of 10 MiB with escapes throughout",
     [] {
         // Escapes, near misses and plain bytes, in a unit of odd length so
         // that read boundaries fall at a different place in it each time.
         std::string unit = "\\indexentry{";
         for (int k = 0; k < LETTER_COUNT; ++k) {
             unit += escape_texts[k];
             unit += k % 2 == 0 ? "\\IeC {\\" : "x\\";
         }
         // Adding '}' turns an even length into an odd one, as the comment above requires.
         if (unit.size() % 2 == 0) {
             unit += '}';
         }
         // 10 << 20 is 10485760 bytes; dividing by the unit's size and adding one repeats the unit
         // until the total passes 10 MiB.
         return repeated(unit, (std::size_t{10} << 20) / unit.size() + 1);
     }},
    {"only backslashes", [] { return std::string((std::size_t{1} << 20) + 1, '\\'); }},
    {"an escape one byte short at the end of the file",
     [] { return "\\IeC {\\cyra }" + LONGEST_ESCAPE.substr(0, LONGEST_ESCAPE.size() - 1); }},
    {"a backslash at the end of the file", [] { return std::string("\\IeC {\\cyra }\\"); }},
    {"CR LF line ends and 0x1A, which ends a file read as text on Windows",
     [] {
         // 0x1A appears inside the line, as the first byte of the file and as its last byte.
         const std::string line = "\\indexentry{\\IeC {\\cyra }\x1A\\IeC {\\cyrb }}{1}\r\n";
         // Between the two lines come a lone CR, a CR LF, a bare LF and another lone CR.
         return "\x1A" + line + "\r\r\n\n\r" + line + "\x1A";
     }},
    {"zero bytes in every position of an escape",
     [] {
         // For each of the 17 positions, the escape appears with that byte zeroed and again with a
         // zero inserted there, and each damaged copy is followed by an intact escape.
         std::string input;
         for (std::size_t i = 0; i < LONGEST_ESCAPE.size(); ++i) {
             input += with_zero_at(LONGEST_ESCAPE, i, false) + LONGEST_ESCAPE;
             input += with_zero_at(LONGEST_ESCAPE, i, true) + LONGEST_ESCAPE;
         }
         return input;
     }},
    {"all 256 byte values, before an escape and in its name",
     [] {
         std::string input;
         // Byte b comes before the escape and also as the letter after \cyr, so b = 'a' adds a\IeC
         // {\cyra }, while b = 0 puts a zero byte in both places.
         for (int b = 0; b < 256; ++b) {
             const char byte = static_cast<char>(b);
             input += byte + std::string("\\IeC {\\cyr") + byte + " }";
         }
         return input;
     }},
};

TEST(Program, HostileInputsMatchTheReferenceModel)
{
    for (const Hostile& hostile : HOSTILE_INPUTS) {
        TempFolder dir;
        // Made once and kept, so the same bytes go to the file and to reference_convert.
        const std::string input = hostile.make();
        write_file(dir.path("in.idx"), input);
        const RunResult run = run_command(tavlon_command({dir.path("in.idx"), dir.path("out.idx")}));
        EXPECT_EQ(run.status, 0) << hostile.what << ": " << run.err;
        EXPECT_EQ(run.out + run.err, "") << hostile.what;
        // Not EXPECT_EQ: a mismatch of 10 MiB would print both in full.
        EXPECT_TRUE(read_file(dir.path("out.idx")) == reference_convert(input)) << hostile.what;
    }
}

// Every failure: one report line, status 1, nothing on standard output, the
// input as it was, and no output where none may be made.
using Wrapper = std::vector<std::string> (*)(const TempFolder&, std::vector<std::string>);

struct Failure {
    const char* what;
    // Builds the program's two paths inside the test's folder; the link rows also create their
    // link there first.
    std::function<std::vector<std::string>(const TempFolder&)> arguments;
    std::string report;
    bool output_untouched;  // out.idx keeps OLD_OUTPUT (else whatever tavlon left)
    // Written to in.idx before the run and expected there unchanged afterwards.
    std::string input = SAMPLE;
    Wrapper wrapper = nullptr;             // runs the command in the setting the fault needs
    const char* not_on_windows = nullptr;  // why the case has no meaning there
};

// GoogleTest calls PrintTo to show a parameter, so failure messages name the row by its what field
// instead of dumping the struct's bytes.
void PrintTo(const Failure& failure, std::ostream* out)
{
    *out << failure.what;
}

// The hard-link row gives the link as input and in.idx as output, the reverse of the symlink row.
// In the disk row the input is 1000 copies of the 44-byte SAMPLE, 44000 bytes, and the output goes
// to tiny/out.idx, so out.idx itself must keep OLD_OUTPUT.
const Failure FAILURES[] = {
    {"missing input",
     [](const TempFolder& d) { return std::vector<std::string>{d.path("missing.idx"), d.path("out.idx")}; },
     "Cannot open input file: No such file or directory\n", true},
    {"directory as input",
     [](const TempFolder& d) { return std::vector<std::string>{d.root(), d.path("out.idx")}; },
     "Cannot open input file: Is a directory\n", true},
    {"output in a missing folder",
     [](const TempFolder& d) { return std::vector<std::string>{d.path("in.idx"), d.path("no/out.idx")}; },
     "Cannot open output file: No such file or directory\n", true},
    {"directory as output",
     [](const TempFolder& d) { return std::vector<std::string>{d.path("in.idx"), d.root()}; },
     "Cannot open output file: Is a directory\n", true},
    {"same path twice",
     [](const TempFolder& d) { return std::vector<std::string>{d.path("in.idx"), d.path("in.idx")}; },
     "Cannot open output file: Input file and output file are the same\n", true},
    {"output is a symbolic link to the input",
     [](const TempFolder& d) {
         std::filesystem::create_symlink(fs_path(d.path("in.idx")), fs_path(d.path("link.idx")));
         return std::vector<std::string>{d.path("in.idx"), d.path("link.idx")};
     },
     "Cannot open output file: Input file and output file are the same\n", true, SAMPLE, nullptr,
     "symbolic links need administrator rights on Windows"},
    {"output is a hard link to the input",
     [](const TempFolder& d) {
         std::filesystem::create_hard_link(fs_path(d.path("in.idx")), fs_path(d.path("hard.idx")));
         return std::vector<std::string>{d.path("hard.idx"), d.path("in.idx")};
     },
     "Cannot open output file: Input file and output file are the same\n", true},
    {"read fails with EIO",
     [](const TempFolder& d) { return std::vector<std::string>{"/proc/self/mem", d.path("out.idx")}; },
     "Cannot read input file: Input/output error\n", false, SAMPLE, nullptr, "Windows has no /proc"},
    {"output device is full",
     [](const TempFolder& d) { return std::vector<std::string>{d.path("in.idx"), "/dev/full"}; },
     "Cannot write output file: No space left on device\n", true, SAMPLE, nullptr, "Windows has no /dev/full"},
    {"disk fills up in the middle of the output",
     [](const TempFolder& d) { return std::vector<std::string>{d.path("in.idx"), d.path("tiny/out.idx")}; },
     "Cannot write output file: No space left on device\n", true, repeated(SAMPLE, 1000), on_tiny_disk,
     "Windows has no mount namespaces (the Windows tests fill no disk)"},
};

class ProgramFailure : public testing::TestWithParam<Failure> {};

TEST_P(ProgramFailure, IsReportedOnceAndLosesNothing)
{
    const Failure& failure = GetParam();
    if (running_on_windows() && failure.not_on_windows != nullptr) {
        GTEST_SKIP() << failure.what << ": " << failure.not_on_windows;
    }
    TempFolder dir;
    if (failure.wrapper != nullptr) {
        // Runs true under the wrapper first, so a setting the machine refuses is told apart from a
        // failure of the program.
        const RunResult setup = run_command(failure.wrapper(dir, {"true"}));
        if (setup.status != 0) {
            // In CI a refused setting fails the case; elsewhere the case is skipped, citing the
            // setup's standard error.
            if (in_ci()) {
                FAIL() << failure.what << ": CI must permit this setup: " << setup.err;
            }
            GTEST_SKIP() << "SKIPPED: " << failure.what << ": not permitted here: " << setup.err;
        }
    }
    // Written after the probe, so both files hold known bytes when the program starts.
    write_file(dir.path("in.idx"), failure.input);
    write_file(dir.path("out.idx"), OLD_OUTPUT);
    std::vector<std::string> command = tavlon_command(failure.arguments(dir));
    if (failure.wrapper != nullptr) {
        // The wrapper receives the full tavlon command and returns the command that is actually
        // run.
        command = failure.wrapper(dir, command);
    }
    const RunResult run = run_command(command);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, failure.report);
    EXPECT_EQ(read_file(dir.path("in.idx")), failure.input);
    if (failure.output_untouched) {
        EXPECT_EQ(read_file(dir.path("out.idx")), OLD_OUTPUT);
    }
}

std::string test_name(const testing::TestParamInfo<Failure>& info)
{
    // GoogleTest parameter names may hold only letters, digits and underscores, so "same path
    // twice" becomes same_path_twice.
    std::string name = info.param.what;
    for (char& c : name) {
        if (std::isalnum(static_cast<unsigned char>(c)) == 0) {
            c = '_';
        }
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Program, ProgramFailure, testing::ValuesIn(FAILURES), test_name);

TEST(Program, NoOutputIsCreatedWhenTheInputCannotBeOpened)
{
    TempFolder dir;
    // A missing file, then the folder itself; after either failure out.idx must not exist.
    for (const std::string& input : {dir.path("missing.idx"), dir.root()}) {
        const RunResult run = run_command(tavlon_command({input, dir.path("out.idx")}));
        EXPECT_EQ(run.status, 1);
        EXPECT_FALSE(file_exists(dir.path("out.idx"))) << input;
    }
}

void set_mode(const std::string& path, std::filesystem::perms mode)
{
    std::filesystem::permissions(fs_path(path), mode);
}

TEST(Program, PermissionErrorsAreReported)
{
    if (running_on_windows()) {
        GTEST_SKIP() << "Windows has no file modes; the Windows tests lock files and make them read-only";
    }
    using std::filesystem::perms;
    // The folder becomes rwxr-xr-x so another user can enter it. secret.idx gets no mode bits at
    // all, open.idx can be read by everyone, and locked can be entered and listed but not written,
    // so no file can be made in it.
    const perms read_all = perms::owner_read | perms::group_read | perms::others_read;
    const perms enter_all = perms::owner_exec | perms::group_exec | perms::others_exec;
    TempFolder dir;
    set_mode(dir.root(), read_all | enter_all | perms::owner_write);
    write_file(dir.path("secret.idx"), SAMPLE);
    set_mode(dir.path("secret.idx"), perms::none);
    write_file(dir.path("open.idx"), SAMPLE);
    set_mode(dir.path("open.idx"), read_all | perms::owner_write);
    std::filesystem::create_directory(fs_path(dir.path("locked")));
    set_mode(dir.path("locked"), read_all | enter_all);

    // The build folder may be closed to other users: run a copy from here.
    const std::string tavlon = dir.path("tavlon");
    copy_tavlon_to(tavlon);

    // as_nobody wraps the command, so the copied program runs without the owner's rights and must
    // fail on secret.idx, with the reason on standard error only.
    const RunResult unreadable =
        run_command(as_nobody(tavlon_command_at(tavlon, {dir.path("secret.idx"), dir.path("out.idx")})));
    EXPECT_EQ(unreadable.status, 1);
    EXPECT_EQ(unreadable.out, "");
    EXPECT_EQ(unreadable.err, "Cannot open input file: Permission denied\n");
    // The owner has no read bit either, so it is given back before read_file checks the contents.
    set_mode(dir.path("secret.idx"), perms::owner_read | perms::owner_write);
    EXPECT_EQ(read_file(dir.path("secret.idx")), SAMPLE);

    const RunResult unwritable =
        run_command(as_nobody(tavlon_command_at(tavlon, {dir.path("open.idx"), dir.path("locked/out.idx")})));
    EXPECT_EQ(unwritable.status, 1);
    EXPECT_EQ(unwritable.err, "Cannot open output file: Permission denied\n");
    EXPECT_FALSE(file_exists(dir.path("out.idx")));
}

}  // namespace
}  // namespace tavlon
