// tavlon-makeindex run as a user runs it.
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "program_runner.h"
#include "reference_model.h"

namespace tavlon {
namespace {

// Ёж, ёлка, ель, Енот: Ё sorts as Е; белка before Бобр: case only breaks ties.
const std::string UTF8_INDEX =
    "\\indexentry{ёлка}{1}\n\\indexentry{Бобр}{1}\n\\indexentry{Енот}{2}\n"
    "\\indexentry{белка}{1}\n\\indexentry{Ёж}{3}\n\\indexentry{ель}{1}\n";
const std::string UTF8_ORDER = "белка Бобр Ёж ёлка ель Енот";

// The same entries as LaTeX writes them for a cp1251 or koi8-r document.
const std::string ESCAPED_INDEX =
    "\\indexentry{\\IeC {\\cyryo }\\IeC {\\cyrl }\\IeC {\\cyrk }\\IeC {\\cyra }}{1}\n"
    "\\indexentry{\\IeC {\\CYRB }\\IeC {\\cyro }\\IeC {\\cyrb }\\IeC {\\cyrr }}{1}\n"
    "\\indexentry{\\IeC {\\CYRE }\\IeC {\\cyrn }\\IeC {\\cyro }\\IeC {\\cyrt }}{2}\n"
    "\\indexentry{\\IeC {\\cyrb }\\IeC {\\cyre }\\IeC {\\cyrl }\\IeC {\\cyrk }\\IeC {\\cyra }}{1}\n"
    "\\indexentry{\\IeC {\\CYRYO }\\IeC {\\cyrzh }}{3}\n"
    "\\indexentry{\\IeC {\\cyre }\\IeC {\\cyrl }\\IeC {\\cyrsftsn }}{1}\n";
const std::string ESCAPED_BELKA = "\\IeC {\\cyrb }\\IeC {\\cyre }\\IeC {\\cyrl }\\IeC {\\cyrk }\\IeC {\\cyra }";

const std::string OLD_IND = "an earlier .ind that must stay as it was\n";
const std::string OLD_ILG = "an earlier .ilg that must stay as it was\n";

// The entries of a .ind, one word each, in order, joined by blanks.
std::string entries_of(const std::string& ind)
{
    std::string words;
    for (std::size_t at = ind.find("\\item "); at != std::string::npos; at = ind.find("\\item ", at + 1)) {
        const std::size_t start = at + 6;
        const std::size_t end = ind.find(',', start);
        words += (words.empty() ? "" : " ") + ind.substr(start, end - start);
    }
    return words;
}

// The groups of a .ind, each a run of entries between \indexspace lines.
std::vector<std::string> groups_of(const std::string& ind)
{
    std::vector<std::string> groups;
    std::size_t start = 0;
    for (std::size_t end = ind.find("\\indexspace", start);; end = ind.find("\\indexspace", start)) {
        groups.push_back(entries_of(ind.substr(start, end == std::string::npos ? end : end - start)));
        if (end == std::string::npos) {
            return groups;
        }
        start = end + 1;
    }
}

// What lies in a folder, less what a test put there.
std::vector<std::string> listing(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") {
                names.push_back(name);
            }
        }
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

using Names = std::vector<std::string>;

// Built with AddressSanitizer, the program reserves terabytes of address
// space at its start, which a limit on the address space refuses.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool ADDRESS_SANITIZED = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool ADDRESS_SANITIZED = true;
#else
constexpr bool ADDRESS_SANITIZED = false;
#endif
#else
constexpr bool ADDRESS_SANITIZED = false;
#endif

// tavlon-makeindex run with arguments in dir, as a user in that folder runs it.
RunResult run_makeindex_in(const TempFolder& dir, const Names& arguments)
{
    Names command = makeindex_command(arguments);
    command.insert(command.begin(), {"sh", "-c", "cd \"$0\" && exec \"$@\"", dir.root()});
    return run_command(command);
}

// The command with a wrapper's path found now, so that a test may change
// the PATH it runs under.
Names makeindex_command_by_path(const Names& arguments)
{
    Names command = makeindex_command(arguments);
    if (command[0].find('/') == std::string::npos) {
        const RunResult found = run_command({"sh", "-c", "command -v \"$0\"", command[0]});
        command[0] = found.out.substr(0, found.out.find('\n'));
    }
    return command;
}

TEST(Makeindex, SortsAUtf8IndexInRussianOrderWithEInTheEGroup)
{
    TempFolder dir;
    write_file(dir.path("doc.idx"), UTF8_INDEX);
    const RunResult run = run_command(makeindex_command({"-q", dir.path("doc")}));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out + run.err, "");
    const std::string ind = read_file(dir.path("doc.ind"));
    EXPECT_EQ(groups_of(ind), (Names{"белка Бобр", "Ёж ёлка ель Енот"})) << ind;
    EXPECT_EQ(read_file(dir.path("doc.idx")), UTF8_INDEX);
    EXPECT_EQ(listing(dir.root()), (Names{"doc.idx", "doc.ilg", "doc.ind"}));
}

// A cp1251 or koi8-r document gets the same index, in escapes, which any
// 8-bit input encoding reads.
TEST(Makeindex, GivesAnEscapedIndexBackInEscapes)
{
    TempFolder dir;
    write_file(dir.path("utf8.idx"), UTF8_INDEX);
    write_file(dir.path("escaped.idx"), ESCAPED_INDEX);
    for (const char* index : {"utf8", "escaped"}) {
        const RunResult run = run_command(makeindex_command({"-q", dir.path(index)}));
        ASSERT_EQ(run.status, 0) << run.err;
    }
    const std::string ind = read_file(dir.path("escaped.ind"));
    EXPECT_EQ(ind, reference_utf8_to_escapes(read_file(dir.path("utf8.ind"))));
    EXPECT_EQ(ind.find("\\item " + ESCAPED_BELKA + ", 1"), ind.find("\\item "));
    EXPECT_EQ(ind.find('\xD0'), std::string::npos) << ind;
}

// An index is read 64 KiB of whole lines at a time: a line longer than that
// (a comment, which is passed over) still ends where it ends, and the letters
// on either side of it are read.
TEST(Makeindex, ReadsAroundALineLongerThanItsReadingPiece)
{
    TempFolder dir;
    const std::size_t first_line = ESCAPED_INDEX.find('\n') + 1;
    const std::string long_line = "%" + std::string(std::size_t{3} << 20, 'x') + "\n";
    write_file(dir.path("plain.idx"), ESCAPED_INDEX);
    write_file(dir.path("long.idx"),
               ESCAPED_INDEX.substr(0, first_line) + long_line + ESCAPED_INDEX.substr(first_line) + long_line);
    for (const char* index : {"plain", "long"}) {
        const RunResult run = run_command(makeindex_command({"-q", dir.path(index)}));
        ASSERT_EQ(run.status, 0) << run.err;
    }
    EXPECT_EQ(read_file(dir.path("long.ind")), read_file(dir.path("plain.ind")));
}

// A byte order mark that a pipe hands over in two reads is still one.
TEST(Makeindex, TakesAByteOrderMarkThatAPipeCuts)
{
    TempFolder dir;
    Names command = makeindex_command({"-q", "-i", "-o", "doc.ind"});
    command.insert(command.begin(),
                   {"sh", "-c",
                    "cd \"$0\" && { printf '\\357\\273'; sleep 0.3; printf '\\277\\\\indexentry{a}{1}\\n'; } | \"$@\"",
                    dir.root()});
    const RunResult run = run_command(command);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(read_file(dir.path("doc.ind")).find("\\item a, 1"), std::string::npos) << read_file(dir.path("doc.ind"));
}

// A style's own line reaches an escaped index as TeX reads it: a cp1251
// line as its bytes, hidden from the sorter, and a UTF-8 line's letters as
// escapes like the entries'.
TEST(Makeindex, AStyleLineReachesAnEscapedIndexAsTeXReadsIt)
{
    const struct {
        const char* what;
        std::string line;
        std::string expected;
    } cases[] = {
        {"cp1251", "\xD0\x96\xD1\x85 \xAB\xC0\xBB", "^^d0^^96^^d1^^85 ^^ab^^c0^^bb"},
        {"UTF-8", u8"Ж «ё»", "\\IeC {\\CYRZH } \\IeC {\\guillemetleft }\\IeC {\\cyryo }\\IeC {\\guillemetright }"},
    };
    for (const auto& c : cases) {
        TempFolder dir;
        write_file(dir.path("doc.idx"), ESCAPED_INDEX);
        write_file(dir.path("doc.ist"), "preamble \"\\\\item " + c.line + "\\n\"\n");
        const RunResult run = run_command(makeindex_command({"-q", "-s", dir.path("doc.ist"), dir.path("doc")}));
        ASSERT_EQ(run.status, 0) << run.err;
        const std::string ind = read_file(dir.path("doc.ind"));
        EXPECT_EQ(ind.rfind("\\item " + c.expected + "\n", 0), 0U) << c.what << ": " << ind;
        EXPECT_EQ(listing(dir.root()), (Names{"doc.idx", "doc.ilg", "doc.ind", "doc.ist"})) << c.what;
    }
}

// The style cases: each runs on the UTF-8 index in a folder of its own.
struct StyleCase {
    const char* what;
    Names arguments;  // "doc" is the index; styles written as below
    std::function<void(const TempFolder&)> setup;
    std::function<void(const TempFolder&, const RunResult&)> check;
};

void write_styles(const TempFolder& dir)
{
    write_file(dir.path("headings.ist"), "headings_flag 1\nheading_prefix \"\\\\letter{\"\nheading_suffix \"}\"\n");
    write_file(dir.path("marks.ist"), "actual '='\nlevel '>'\nencap '/'\nquote '~'\n");
    write_file(dir.path("preamble.ist"), "preamble \"\\\\begin{myindex}\\n\"\npostamble \"\\n\\\\end{myindex}\\n\"\n");
}

const StyleCase STYLE_CASES[] = {
    {"headings off by default", {"-q", "doc"}, nullptr,
     [](const TempFolder& d, const RunResult&) {
         EXPECT_EQ(read_file(d.path("doc.ind")).find("\\letter"), std::string::npos);
     }},
    {"headings on are the capital letters", {"-q", "-s", "headings.ist", "doc"}, nullptr,
     [](const TempFolder& d, const RunResult&) {
         const std::string ind = read_file(d.path("doc.ind"));
         EXPECT_NE(ind.find("\\letter{Б}"), std::string::npos) << ind;
         EXPECT_NE(ind.find("\\letter{Е}"), std::string::npos) << ind;
         EXPECT_EQ(ind.find("\\letter{Ё}"), std::string::npos) << ind;
     }},
    {"a style with its own special characters",
     {"-q", "-s", "marks.ist", "doc"},
     [](const TempFolder& d) {
         write_file(d.path("doc.idx"), "\\indexentry{елка=ёлка/textbf}{1}\n\\indexentry{ёж>иглы}{2}\n"
                                       "\\indexentry{a~>b}{3}\n");
     },
     [](const TempFolder& d, const RunResult&) {
         const std::string ind = read_file(d.path("doc.ind"));
         EXPECT_NE(ind.find("\\item ёлка, \\textbf{1}"), std::string::npos) << ind;
         EXPECT_NE(ind.find("\\subitem иглы, 2"), std::string::npos) << ind;
         EXPECT_NE(ind.find("\\item a>b, 3"), std::string::npos) << ind;
     }},
    {"TeX's style that names another keyword, as gglo.ist does for a glossary",
     {"-q", "-s", "gglo.ist", "-o", "doc.gls", "doc.glo"},
     [](const TempFolder& d) { write_file(d.path("doc.glo"), "\\glossaryentry{ёж>иглы}{2}\n\\glossaryentry{ёж}{1}\n"); },
     [](const TempFolder& d, const RunResult&) {
         const std::string gls = read_file(d.path("doc.gls"));
         EXPECT_NE(gls.find("\\item ёж\\pfill 1"), std::string::npos) << gls;
         EXPECT_NE(gls.find("\\subitem иглы\\pfill 2"), std::string::npos) << gls;
     }},
    {"Ukrainian letters in escapes sort among the letters and come back as they were",
     {"-q", "doc"},
     [](const TempFolder& d) {
         const std::string utf8 = "\\indexentry{їжак}{1}\n\\indexentry{ґанок}{2}\n\\indexentry{індик}{3}\n"
                                  "\\indexentry{гора}{4}\n\\indexentry{ізюм}{5}\n\\indexentry{яблоко}{6}\n"
                                  "\\indexentry{ананас}{7}\n";
         write_file(d.path("doc.idx"), reference_utf8_to_escapes(utf8));
     },
     [](const TempFolder& d, const RunResult&) {
         const std::string ind = read_file(d.path("doc.ind"));
         const std::string words = entries_of(reference_escapes_to_utf8(ind));
         EXPECT_EQ(words.rfind("ананас ", 0), 0U) << words;
         EXPECT_EQ(words.size() - words.rfind(" яблоко"), std::string(" яблоко").size()) << words;
         EXPECT_NE(ind.find("\\item \\IeC {\\cyryi }\\IeC {\\cyrzh }\\IeC {\\cyra }\\IeC {\\cyrk }, 1\n"),
                   std::string::npos)
             << ind;
         EXPECT_EQ(ind.find_first_of("\xD0\xD1\xD2"), std::string::npos) << ind;
     }},
    // As Windows editors save UTF-8.
    {"a byte order mark before an index and a style", {"-q", "-s", "marked.ist", "doc"},
     [](const TempFolder& d) {
         write_file(d.path("doc.idx"), "\xEF\xBB\xBF" + UTF8_INDEX);
         write_file(d.path("marked.ist"), "\xEF\xBB\xBFheadings_flag 1\nheading_prefix \"\\\\letter{\"\nheading_suffix \"}\"\n");
     },
     [](const TempFolder& d, const RunResult&) {
         const std::string ind = read_file(d.path("doc.ind"));
         EXPECT_EQ(entries_of(ind), UTF8_ORDER) << ind;
         EXPECT_NE(ind.find("\\letter{Б}"), std::string::npos) << ind;
     }},
    {"-s given twice", {"-q", "-s", "headings.ist", "-spreamble.ist", "doc"}, nullptr,
     [](const TempFolder& d, const RunResult&) {
         const std::string ind = read_file(d.path("doc.ind"));
         EXPECT_EQ(ind.rfind("\\begin{myindex}", 0), 0U) << ind;
         EXPECT_NE(ind.find("\\letter{Б}"), std::string::npos) << ind;
     }},
    {"doc.mst beside a lone index is its style, as makeindex has it", {"-q", "doc"},
     [](const TempFolder& d) { write_file(d.path("doc.mst"), "preamble \"\\\\begin{myindex}\\n\"\n"); },
     [](const TempFolder& d, const RunResult&) {
         EXPECT_EQ(read_file(d.path("doc.ind")).rfind("\\begin{myindex}\n", 0), 0U);
     }},
    {"-s, or a second index, passes doc.mst over", {"-q", "-s", "headings.ist", "doc"},
     [](const TempFolder& d) { write_file(d.path("doc.mst"), "preamble \"\\\\begin{myindex}\\n\"\n"); },
     [](const TempFolder& d, const RunResult&) {
         EXPECT_EQ(read_file(d.path("doc.ind")).rfind("\\begin{theindex}\n", 0), 0U);
         write_file(d.path("more.idx"), "\\indexentry{жук}{4}\n");
         ASSERT_EQ(run_makeindex_in(d, {"-q", "doc", "more"}).status, 0);
         EXPECT_EQ(read_file(d.path("doc.ind")).rfind("\\begin{theindex}\n", 0), 0U);
     }},
    {"a % line is a comment, as upmendex's own indexes begin with one", {"-q", "doc"},
     [](const TempFolder& d) { write_file(d.path("doc.idx"), "% -*- coding: utf-8 -*-\n" + UTF8_INDEX); },
     [](const TempFolder& d, const RunResult&) { EXPECT_EQ(entries_of(read_file(d.path("doc.ind"))), UTF8_ORDER); }},
    {"-o and -t name other files", {"-q", "-o", "sorted.ind", "-t", "sorted.ilg", "doc"}, nullptr,
     [](const TempFolder& d, const RunResult&) {
         EXPECT_EQ(entries_of(read_file(d.path("sorted.ind"))), UTF8_ORDER);
         EXPECT_NE(read_file(d.path("sorted.ilg")).find("6 entries accepted"), std::string::npos);
         EXPECT_FALSE(file_exists(d.path("doc.ind")));
     }},
    {"without -q the transcript goes to standard error", {"doc"}, nullptr,
     [](const TempFolder&, const RunResult& run) {
         EXPECT_NE(run.err.find("6 entries accepted"), std::string::npos) << run.err;
     }},
    {"-q is quiet", {"-q", "doc"}, nullptr,
     [](const TempFolder&, const RunResult& run) { EXPECT_EQ(run.out + run.err, ""); }},
    {"a folder and names with blanks and Cyrillic letters",
     {"-q", "Мои документы/диссертация"},
     [](const TempFolder& d) {
         ASSERT_EQ(::mkdir(d.path("Мои документы").c_str(), 0755), 0);
         write_file(d.path("Мои документы/диссертация.idx"), UTF8_INDEX);
     },
     [](const TempFolder& d, const RunResult&) {
         EXPECT_EQ(entries_of(read_file(d.path("Мои документы/диссертация.ind"))), UTF8_ORDER);
         EXPECT_EQ(listing(d.path("Мои документы")),
                   (Names{"диссертация.idx", "диссертация.ilg", "диссертация.ind"}));
     }},
};

TEST(Makeindex, StyleCases)
{
    for (const StyleCase& style : STYLE_CASES) {
        SCOPED_TRACE(style.what);
        TempFolder dir;
        write_file(dir.path("doc.idx"), UTF8_INDEX);
        write_styles(dir);
        if (style.setup) {
            style.setup(dir);
        }
        const RunResult made = run_makeindex_in(dir, style.arguments);
        ASSERT_EQ(made.status, 0) << made.err;
        style.check(dir, made);
    }
}

// -p: a number as given; any, odd or even after the last page the
// document's LaTeX log shows, as makeindex reads it; none where it shows none.
TEST(Makeindex, StartsThePageAsMakeindexDoes)
{
    const struct {
        std::string page;
        std::string log;
        std::string expected;  // the \\setcounter line's number; empty for none
    } cases[] = {
        {"any", "LaTeX's log [1] [2]\n[3] [4]\n", "5"},  {"odd", "[1] [2]\n[3] [4]\n", "5"},
        {"even", "[1] [2]\n[3] [4]\n", "6"},            {"any", "[5{/pdftex.map}] [6]\n[7]", "8"},
        {"odd", "[7]", "9"},                              {"even", "[7]", "8"},
        {"12", "", "12"},                                 {"any", "no page shipped\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("-p " + c.page + " after " + c.log);
        TempFolder dir;
        write_file(dir.path("doc.idx"), UTF8_INDEX);
        write_file(dir.path("doc.log"), c.log);
        const RunResult run = run_makeindex_in(dir, {"-q", "-p", c.page, "doc"});
        ASSERT_EQ(run.status, 0) << run.err;
        const std::string ind = read_file(dir.path("doc.ind"));
        const std::size_t at = ind.find("\\setcounter{page}{");
        EXPECT_EQ(at == std::string::npos ? "" : ind.substr(at + 18, ind.find('}', at + 18) - at - 18), c.expected)
            << ind;
    }
}

// Where the outputs go and what the index is called: each a shell script
// run in a folder that holds doc.idx, with the program as "$@".
struct PlaceCase {
    const char* what;
    std::string script;
    std::function<void(const TempFolder&)> setup;
    std::function<void(const TempFolder&, const RunResult&)> check;
};

bool is_kind(const std::string& path, mode_t kind)
{
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 && (status.st_mode & S_IFMT) == kind;
}

struct stat status_of(const std::string& path)
{
    struct stat status {};
    EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
    return status;
}

constexpr uid_t NOBODY = 65534;

// A process that has ended, and been waited for.
pid_t gone_process()
{
    static const pid_t gone = [] {
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::_exit(0);
        }
        int status = 0;
        (void)::waitpid(pid, &status, 0);
        return pid;
    }();
    return gone;
}

// The name of a temporary file of process pid, as the program makes them.
std::string temporary_of(pid_t pid, int n)
{
    return ".tavlon-" + std::to_string(pid) + "-" + std::to_string(n) + ".tmp";
}

void make_two_hours_old(const std::string& path)
{
    const struct timespec times[2] = {{0, UTIME_OMIT}, {::time(nullptr) - 2 * 60 * 60, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// Of what killed runs may leave, only the files of a process that is gone,
// ours, of the exact name, and not changed for an hour are removed.
Names leftovers_kept()
{
    const pid_t gone = gone_process();
    Names kept = {temporary_of(gone, 1), temporary_of(1, 0), temporary_of(gone, 2) + "~", temporary_of(gone, 4)};
    if (running_as_root()) {
        kept.push_back(temporary_of(gone, 3));
    }
    return kept;
}

const std::string LONG_NAME(251, 'n');  // with its extension, as long as a name may be

const PlaceCase PLACE_CASES[] = {
    {"a device and standard output are written where they stand", "\"$@\" -q -t /dev/null -o /dev/stdout doc",
     nullptr,
     [](const TempFolder& d, const RunResult& run) {
         EXPECT_EQ(entries_of(run.out), UTF8_ORDER);
         EXPECT_TRUE(is_kind("/dev/null", S_IFCHR));
         EXPECT_EQ(listing(d.root()), Names{"doc.idx"});
     }},
    {"a pipe is written where it stands",
     "mkfifo pipe.ind && { cat pipe.ind >got & } && \"$@\" -q -o pipe.ind doc; status=$?; wait; exit $status",
     nullptr,
     [](const TempFolder& d, const RunResult&) {
         EXPECT_EQ(entries_of(read_file(d.path("got"))), UTF8_ORDER);
         EXPECT_TRUE(is_kind(d.path("pipe.ind"), S_IFIFO));
         EXPECT_EQ(listing(d.root()), (Names{"doc.idx", "doc.ilg", "got", "pipe.ind"}));
     }},
    {"the files behind links are replaced, and the links kept", "\"$@\" -q doc",
     [](const TempFolder& d) {
         ASSERT_EQ(::mkdir(d.path("out").c_str(), 0755), 0);
         write_file(d.path("out/doc.ind"), OLD_IND);
         ASSERT_EQ(::symlink("out/doc.ind", d.path("doc.ind").c_str()), 0);
         ASSERT_EQ(::symlink(d.path("out/new.ilg").c_str(), d.path("doc.ilg").c_str()), 0);
     },
     [](const TempFolder& d, const RunResult&) {
         EXPECT_TRUE(is_kind(d.path("doc.ind"), S_IFLNK));
         EXPECT_TRUE(is_kind(d.path("doc.ilg"), S_IFLNK));
         EXPECT_EQ(entries_of(read_file(d.path("out/doc.ind"))), UTF8_ORDER);
         EXPECT_NE(read_file(d.path("out/new.ilg")).find("6 entries accepted"), std::string::npos);
         EXPECT_EQ(listing(d.path("out")), (Names{"doc.ind", "new.ilg"}));
     }},
    // As makeindex, which writes the file where it stands.
    {"a file with other hard links is written over, and the links kept", "\"$@\" -q doc",
     [](const TempFolder& d) {
         ASSERT_EQ(::mkdir(d.path("book").c_str(), 0755), 0);
         write_file(d.path("book/doc.ind"), OLD_IND);
         write_file(d.path("book/doc.ilg"), std::string(20000, 'x'));  // longer than the new log
         ASSERT_EQ(::link(d.path("book/doc.ind").c_str(), d.path("doc.ind").c_str()), 0);
         ASSERT_EQ(::link(d.path("book/doc.ilg").c_str(), d.path("doc.ilg").c_str()), 0);
     },
     [](const TempFolder& d, const RunResult&) {
         EXPECT_EQ(entries_of(read_file(d.path("book/doc.ind"))), UTF8_ORDER);
         const std::string log = read_file(d.path("book/doc.ilg"));
         EXPECT_NE(log.find("6 entries accepted"), std::string::npos) << log;
         EXPECT_EQ(log.find("xxxx"), std::string::npos);
         EXPECT_EQ(status_of(d.path("doc.ind")).st_ino, status_of(d.path("book/doc.ind")).st_ino);
         EXPECT_EQ(status_of(d.path("doc.ilg")).st_ino, status_of(d.path("book/doc.ilg")).st_ino);
         EXPECT_EQ(listing(d.root()), (Names{"book", "doc.idx", "doc.ilg", "doc.ind"}));
     }},
    // Root may replace a write-protected file, as makeindex run by root does.
    {"a replaced file keeps its mode, and as root its owner", "\"$@\" -q doc",
     [](const TempFolder& d) {
         write_file(d.path("doc.ind"), OLD_IND);
         write_file(d.path("doc.ilg"), OLD_ILG);
         ASSERT_EQ(::chmod(d.path("doc.ind").c_str(), 0640), 0);
         if (running_as_root()) {
             ASSERT_EQ(::chown(d.path("doc.ind").c_str(), NOBODY, NOBODY), 0);
             ASSERT_EQ(::chmod(d.path("doc.ilg").c_str(), 0444), 0);
         }
     },
     [](const TempFolder& d, const RunResult&) {
         EXPECT_EQ(entries_of(read_file(d.path("doc.ind"))), UTF8_ORDER);
         const struct stat ind = status_of(d.path("doc.ind"));
         EXPECT_EQ(ind.st_mode & 07777, 0640U);
         if (running_as_root()) {
             EXPECT_EQ(ind.st_uid, NOBODY);
             EXPECT_EQ(ind.st_gid, NOBODY);
             EXPECT_EQ(status_of(d.path("doc.ilg")).st_mode & 07777, 0444U);
             EXPECT_NE(read_file(d.path("doc.ilg")).find("6 entries accepted"), std::string::npos);
         }
     }},
    {"a name as long as the folder allows", "mv doc.idx " + LONG_NAME + ".idx && \"$@\" -q " + LONG_NAME, nullptr,
     [](const TempFolder& d, const RunResult&) {
         EXPECT_EQ(entries_of(read_file(d.path(LONG_NAME + ".ind"))), UTF8_ORDER);
         EXPECT_EQ(listing(d.root()), (Names{LONG_NAME + ".idx", LONG_NAME + ".ilg", LONG_NAME + ".ind"}));
     }},
    {"the temporary files of killed runs are removed", "\"$@\" -q doc",
     [](const TempFolder& d) {
         const pid_t gone = gone_process();
         for (const std::string& name : {temporary_of(gone, 0), temporary_of(gone, 1), temporary_of(1, 0),
                                         temporary_of(gone, 2) + "~", temporary_of(gone, 3)}) {
             write_file(d.path(name), OLD_IND);
             if (name != temporary_of(gone, 1)) {
                 make_two_hours_old(d.path(name));
             }
         }
         if (running_as_root()) {
             ASSERT_EQ(::chown(d.path(temporary_of(gone, 3)).c_str(), NOBODY, NOBODY), 0);
         } else {
             ASSERT_EQ(::unlink(d.path(temporary_of(gone, 3)).c_str()), 0);
         }
         ASSERT_EQ(::mkdir(d.path(temporary_of(gone, 4)).c_str(), 0755), 0);
         make_two_hours_old(d.path(temporary_of(gone, 4)));
     },
     [](const TempFolder& d, const RunResult&) {
         Names expected = leftovers_kept();
         expected.insert(expected.end(), {"doc.idx", "doc.ilg", "doc.ind"});
         std::sort(expected.begin(), expected.end());
         EXPECT_EQ(listing(d.root()), expected);
     }},
    {"a document name with a dot", "mv doc.idx thesis.v2.idx && \"$@\" -q thesis.v2", nullptr,
     [](const TempFolder& d, const RunResult&) {
         EXPECT_EQ(entries_of(read_file(d.path("thesis.v2.ind"))), UTF8_ORDER);
     }},
    {"kpsewhich in a folder of the PATH named from here", "PATH=bin:$PATH \"$@\" -q -s gind.ist doc",
     [](const TempFolder& d) {
         ASSERT_EQ(::mkdir(d.path("bin").c_str(), 0755), 0);
         write_file(d.path("bin/kpsewhich"), "#!/bin/sh\ntouch ran-from-bin\nexec /usr/bin/kpsewhich \"$@\"\n");
         ASSERT_EQ(::chmod(d.path("bin/kpsewhich").c_str(), 0755), 0);
     },
     [](const TempFolder& d, const RunResult&) {
         const std::string ind = read_file(d.path("doc.ind"));
         EXPECT_NE(ind.find("\\item белка\\pfill 1"), std::string::npos) << ind;
         EXPECT_EQ(listing(d.root()), (Names{"bin", "doc.idx", "doc.ilg", "doc.ind", "ran-from-bin"}));
     }},
    // As makeindex -i: alone, to standard output with the transcript on
    // standard error; after the files, read last and written beside them.
    {"-i alone reads standard input and writes standard output", "\"$@\" -i <doc.idx 2>err", nullptr,
     [](const TempFolder& d, const RunResult& run) {
         EXPECT_EQ(entries_of(run.out), UTF8_ORDER);
         const std::string err = read_file(d.path("err"));
         EXPECT_EQ(err.rfind("tavlon-makeindex: stdin: no document's .aux to name the language; sorting in Russian "
                             "order\n", 0), 0U) << err;
         EXPECT_NE(err.find("6 entries accepted"), std::string::npos) << err;
         EXPECT_EQ(listing(d.root()), (Names{"doc.idx", "err"}));
     }},
    {"-i quiet names its outputs", "\"$@\" -qi -o out.ind -t out.ilg <doc.idx", nullptr,
     [](const TempFolder& d, const RunResult& run) {
         EXPECT_EQ(run.out, "");
         EXPECT_EQ(entries_of(read_file(d.path("out.ind"))), UTF8_ORDER);
         EXPECT_NE(read_file(d.path("out.ilg")).find("stdin"), std::string::npos);
     }},
    {"-i after a file", "printf '\\\\indexentry{Аист}{9}\\n' | \"$@\" -qi doc", nullptr,
     [](const TempFolder& d, const RunResult& run) {
         EXPECT_EQ(run.out, "");
         EXPECT_EQ(entries_of(read_file(d.path("doc.ind"))), "Аист " + UTF8_ORDER);
         EXPECT_EQ(listing(d.root()), (Names{"doc.idx", "doc.ilg", "doc.ind"}));
     }},
    // As makeindex: a document with \makeindex and no entry yet.
    {"an index with no entries", ": >doc.idx && \"$@\" -q doc", nullptr,
     [](const TempFolder& d, const RunResult&) {
         EXPECT_EQ(read_file(d.path("doc.ind")), "\\begin{theindex}\n\n\n\\end{theindex}\n");
         EXPECT_NE(read_file(d.path("doc.ilg")).find("0 entries accepted"), std::string::npos);
     }},
    {"an index with no entries, with TeX's style and one here",
     ": >doc.idx && printf 'postamble \"\\\\n\\\\\\\\end{myindex}\\\\n\"\\n' >my.ist && \"$@\" -q -s gind.ist -s my doc", nullptr,
     [](const TempFolder& d, const RunResult&) {
         EXPECT_EQ(read_file(d.path("doc.ind")),
                   "\n \\begin{theindex} \n \\makeatletter\\scan@allowedfalse\n\n\\end{myindex}\n");
     }},
};

TEST(Makeindex, PlacesItsOutputs)
{
    for (const PlaceCase& place : PLACE_CASES) {
        SCOPED_TRACE(place.what);
        TempFolder dir;
        write_file(dir.path("doc.idx"), UTF8_INDEX);
        if (place.setup) {
            place.setup(dir);
        }
        Names command = makeindex_command_by_path({});
        command.insert(command.begin(), {"sh", "-c", "cd \"$0\" || exit\n" + place.script, dir.root()});
        const RunResult run = run_command(command);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        place.check(dir, run);
    }
}

// The language comes from the document's .aux, or from -a; Russian, said
// unless -q, where neither names one with a Cyrillic order.
struct LanguageCase {
    const char* what;
    Names arguments;
    std::string aux;  // none where empty
    std::string order;
    std::string note;  // what standard error says before the sorter's report
};

// ґ is a letter of its own after г in Ukrainian; in Russian order it is г.
const std::string UKRAINIAN_WORDS = "\\indexentry{гора}{1}\n\\indexentry{ґанок}{1}\n\\indexentry{Linux}{1}\n";
const std::string UKRAINIAN_ORDER = "гора ґанок Linux";
const std::string RUSSIAN_ORDER = "ґанок гора Linux";

const LanguageCase LANGUAGE_CASES[] = {
    {"babel's main language", {"doc"}, "\\babel@aux{ukrainian}{}\n\\babel@aux{english}{}\n", UKRAINIAN_ORDER, ""},
    {"-a by ICU's code", {"-a", "uk", "doc"}, "", UKRAINIAN_ORDER, ""},
    {"-a over the document's", {"-a", "russian", "doc"}, "\\babel@aux{ukrainian}{}\n", RUSSIAN_ORDER, ""},
    {"no .aux", {"doc"}, "", RUSSIAN_ORDER, "tavlon-makeindex: doc.aux: No such file or directory; sorting in Russian order\n"},
    {"no .aux, quiet", {"-q", "doc"}, "", RUSSIAN_ORDER, ""},
    {"no language recorded", {"doc"}, "\\relax\n", RUSSIAN_ORDER,
     "tavlon-makeindex: doc.aux: records no language; sorting in Russian order\n"},
    {"a Cyrillic language with no order of its own", {"doc"}, "\\babel@aux{tatar}{}\n", RUSSIAN_ORDER,
     "tavlon-makeindex: doc.aux: its main language, tatar, has no order of its own here; sorting in Russian order\n"},
    {"-a, a Cyrillic language with no order of its own", {"-a", "tatar", "doc"}, "", RUSSIAN_ORDER,
     "tavlon-makeindex: -a tatar: has no order of its own here; sorting in Russian order\n"},
    // ICU's root order, and nothing said: the document is not Cyrillic.
    {"a language with no Cyrillic order", {"doc"}, "\\babel@aux{english}{}\n", "Linux ґанок гора", ""},
};

TEST(Makeindex, SortsInTheDocumentsLanguage)
{
    for (const LanguageCase& language : LANGUAGE_CASES) {
        SCOPED_TRACE(language.what);
        TempFolder dir;
        write_file(dir.path("doc.idx"), UKRAINIAN_WORDS);
        if (!language.aux.empty()) {
            write_file(dir.path("doc.aux"), language.aux);
        }
        const RunResult run = run_makeindex_in(dir, language.arguments);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(entries_of(read_file(dir.path("doc.ind"))), language.order);
        EXPECT_EQ(run.err.substr(0, language.note.size()), language.note);
        EXPECT_EQ(run.err.find("tavlon-makeindex:", language.note.size()), std::string::npos) << run.err;
    }
}

// An index of one entry on page 1 for each word, in order.
std::string index_of_words(const std::string& text)
{
    std::string index;
    std::istringstream words(text);
    for (std::string word; words >> word;) {
        index += "\\indexentry{" + word + "}{1}\n";
    }
    return index;
}

// The document's .aux and .log, each only where it has text.
void write_document_files(const TempFolder& dir, const std::string& aux, const std::string& log)
{
    for (const auto& [file, text] : {std::pair{"doc.aux", aux}, std::pair{"doc.log", log}}) {
        if (!text.empty()) {
            write_file(dir.path(file), text);
        }
    }
}

// babel's magyar records no language in the .aux: the log names it.
const std::string MAGYAR_LOG = "(/usr/share/texlive/texmf-dist/tex/generic/babel-hungarian/magyar.ldf\n"
                               "Language: magyar 2019/01/14 v1.5c Magyar (Hungarian) support for babel\n";

// Every language in its own order, as ICU has it: by babel's name,
// polyglossia's, the .log where the .aux records none, or -a.
TEST(Makeindex, SortsEachLanguageInItsOwnOrder)
{
    const struct {
        const char* what;
        Names arguments;
        std::string aux;  // none where empty
        std::string log;  // likewise
        std::string words;
        std::string order;
    } cases[] = {
        {"Polish: ł after l", {"doc"}, "\\babel@aux{polish}{}\n", "", "łódź lody mama", "lody łódź mama"},
        {"Czech: ch after h", {"doc"}, "\\babel@aux{czech}{}\n", "", "chata hora cena", "cena hora chata"},
        {"Turkish: ı before i", {"doc"}, "\\babel@aux{turkish}{}\n", "", "ip ılık", "ılık ip"},
        {"magyar, named by the .log alone: cs after c", {"doc"}, "\\relax\n", MAGYAR_LOG, "csiga cukor",
         "cukor csiga"},
        {"polyglossia's Swedish: ä after z", {"doc"}, "\\selectlanguage *{swedish}\n", "", "ärlig zebra apa",
         "apa zebra ärlig"},
        {"-a sv", {"-a", "sv", "doc"}, "\\babel@aux{english}{}\n", "", "ärlig zebra apa", "apa zebra ärlig"},
        {"-a by an ICU locale no babel name is", {"-a", "es_MX", "doc"}, "", "", "ñu nube oso", "nube ñu oso"},
        {"English: the root order", {"doc"}, "\\babel@aux{english}{}\n", "", "ärlig zebra apa", "apa ärlig zebra"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        write_file(dir.path("doc.idx"), index_of_words(c.words));
        write_document_files(dir, c.aux, c.log);
        const RunResult run = run_makeindex_in(dir, c.arguments);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(entries_of(read_file(dir.path("doc.ind"))), c.order);
        EXPECT_EQ(run.err.find("tavlon-makeindex:"), std::string::npos) << run.err;
    }
}

// What tavlon-makeindex adds, the headings, reaches the document as it
// reads text: an 8-bit Cyrillic one as escapes even where its index holds
// no Cyrillic letter yet; each in its language's words, an English one or
// one of no language in makeindex's, with nothing said of a Russian order.
TEST(Makeindex, WritesHeadingsTheDocumentCanRead)
{
    const std::string latin = "\\indexentry{Zebra}{1}\n\\indexentry{*star}{2}\n";
    const std::string cp1251_log = "File: cp1251.def 2006/11/26 v1.3 Input encoding file\n";
    const std::string utf8_log = "File: utf8.def 2022/06/07 v1.3c UTF-8 support\n";
    const std::string escaped_symbols = "\\IeC {\\CYRS }\\IeC {\\cyri }\\IeC {\\cyrm }\\IeC {\\cyrv }\\IeC {\\cyro }"
                                        "\\IeC {\\cyrl }\\IeC {\\cyrery }";
    const struct {
        const char* what;
        std::string aux;  // none where empty
        std::string log;  // likewise
        std::string index;
        std::string heading;
        std::string note;
    } cases[] = {
        {"a cp1251 document with Latin entries", "\\babel@aux{russian}{}\n", cp1251_log, latin, escaped_symbols, ""},
        {"a UTF-8 document with Latin entries", "\\babel@aux{russian}{}\n", utf8_log, latin, "Символы", ""},
        {"an English document", "\\babel@aux{english}{}\n", "", latin, "Symbols", ""},
        {"a document with no language and Latin entries", "\\relax\n", utf8_log, latin, "Symbols", ""},
        {"a Polish document", "\\babel@aux{polish}{}\n", utf8_log, latin, "Symbole", ""},
        {"a magyar document", "\\relax\n", MAGYAR_LOG, latin, "Szimbólumok", ""},
        {"a Greek document", "\\babel@aux{greek}{}\n", utf8_log, latin, "Σύμβολα", ""},
        {"a document with no language and Cyrillic entries", "\\relax\n", utf8_log, latin + UTF8_INDEX, "Символы",
         "tavlon-makeindex: doc.aux: records no language; sorting in Russian order\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        write_file(dir.path("doc.idx"), c.index);
        write_file(dir.path("doc.ist"), "headings_flag 1\nheading_prefix \"\\\\head{\"\nheading_suffix \"}\\n\"\n");
        write_document_files(dir, c.aux, c.log);
        const RunResult run = run_makeindex_in(dir, {"-s", "doc.ist", "doc"});
        ASSERT_EQ(run.status, 0) << run.err;
        const std::string ind = read_file(dir.path("doc.ind"));
        EXPECT_NE(ind.find("\\head{" + c.heading + "}"), std::string::npos) << ind;
        EXPECT_EQ(run.err.substr(0, c.note.size()), c.note);
        EXPECT_EQ(run.err.find("tavlon-makeindex:", c.note.size()), std::string::npos) << run.err;
    }
}

// -g and -T: ICU's German phonebook order (ü as ue) and Thai order (Thai
// first), each checked against ICU's own; the document's language then
// does not matter, and nothing is said of it.
TEST(Makeindex, SortsInTheOrderThatGAndTName)
{
    const struct {
        Names arguments;
        std::string words;
        std::string order;
    } cases[] = {
        {{"-g", "doc"}, "Mufti Muller Müller", "Müller Mufti Muller"},
        {{"doc"}, "Müller Muller Mufti", "Mufti Muller Müller"},
        {{"-T", "doc"}, "kai арбуз ขา Zebra ไก่", "ไก่ ขา kai Zebra арбуз"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.front() + " " + c.words);
        TempFolder dir;
        write_file(dir.path("doc.idx"), index_of_words(c.words));
        write_file(dir.path("doc.aux"), "\\babel@aux{russian}{}\n");
        const RunResult run = run_makeindex_in(dir, c.arguments);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(entries_of(read_file(dir.path("doc.ind"))), c.order);
        EXPECT_EQ(run.err.find("tavlon-makeindex:"), std::string::npos) << run.err;
    }
}

// imakeidx's second index (persons.idx) and splitidx's (doc-persons.idx)
// have no .aux of their own: the document's is found by the LaTeX log that
// says it wrote them, or for splitindex's parts, which none names, by the
// name before the dash.
TEST(Makeindex, FindsTheDocumentOfAnIndexNamedOtherwise)
{
    for (const std::string index : {"persons", "thesis-persons", "my-thesis-idx"}) {
        SCOPED_TRACE(index);
        TempFolder dir;
        write_file(dir.path(index + ".idx"), UKRAINIAN_WORDS);
        write_file(dir.path("other.log"), "\\openout3 = `other.idx'.\n");
        write_file(dir.path("other.aux"), "\\babel@aux{russian}{}\n");
        if (index != "my-thesis-idx") {
            write_file(dir.path("thesis.log"), "\\openout3 = `thesis.idx'.\n\\openout4 = `" + index + ".idx'.\n");
            write_file(dir.path("thesis.aux"), "\\babel@aux{ukrainian}{}\n");
        } else {
            write_file(dir.path("my-thesis.log"), "\\openout3 = `my-thesis.idx'.\n");
            write_file(dir.path("my-thesis.aux"), "\\babel@aux{ukrainian}{}\n");
        }
        const RunResult run = run_command(makeindex_command({dir.path(index)}));
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(entries_of(read_file(dir.path(index + ".ind"))), UKRAINIAN_ORDER);
        EXPECT_EQ(run.err.find("tavlon-makeindex:"), std::string::npos) << run.err;
    }
}

// The logs that may name such an index are looked through piece by piece,
// and only if they are files: a pipe named x.log would never end, and a
// big log is not held whole (here, under a memory limit smaller than it).
TEST(Makeindex, LooksForTheDocumentInLogFilesOfAnySizeAndPassesPipesOver)
{
    TempFolder dir;
    write_file(dir.path("persons.idx"), UKRAINIAN_WORDS);
    ASSERT_EQ(::mkfifo(dir.path("stray.log").c_str(), 0644), 0);
    Names command = makeindex_command({"-q", dir.path("persons")});
    if (command.front() == TAVLON_MAKEINDEX_BINARY && !ADDRESS_SANITIZED) {
        command.insert(command.begin(), {"prlimit", "--as=" + std::to_string(200L << 20)});
    }
    command.insert(command.begin(), {"timeout", "-s", "KILL", "60"});
    const RunResult alone = run_command(command);  // no log names it: every one looked at
    ASSERT_EQ(alone.status, 0) << alone.err;
    write_file(dir.path("thesis.aux"), "\\babel@aux{ukrainian}{}\n");
    const std::string log = dir.path("thesis.log");
    write_file(log, "This is pdfTeX, Version 3.141592653\n");
    ASSERT_EQ(::truncate(log.c_str(), 300L << 20), 0);
    std::ofstream(log, std::ios::app) << "\\openout4 = `persons.idx'.\n";
    const RunResult run = run_command(command);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(entries_of(read_file(dir.path("persons.ind"))), UKRAINIAN_ORDER);
}

// Index packages that write the document's own 8-bit bytes (index, or
// \string): sorted as the letters they are in the code page the LaTeX log
// names, and given back as those bytes; an escape among them comes back as
// its byte, which the document reads as the same letter.
struct OwnBytesCase {
    const char* encoding;
    std::string ground;   // words in the code page: арбуз, ёж, Бобр, ель and some
    std::string ordered;  // they and волк, sorted
};

const OwnBytesCase OWN_BYTES_CASES[] = {
    {"cp1251", "\xE0\xF0\xE1\xF3\xE7 \xB8\xE6 \xC1\xEE\xE1\xF0 \xE5\xEB\xFC",
     "\xE0\xF0\xE1\xF3\xE7 \xC1\xEE\xE1\xF0 \xE2\xEE\xEB\xEA \xB8\xE6 \xE5\xEB\xFC"},
    {"koi8-r", "\xC1\xD2\xC2\xD5\xDA \xA3\xD6 \xE2\xCF\xC2\xD2 \xC5\xCC\xD8",
     "\xC1\xD2\xC2\xD5\xDA \xE2\xCF\xC2\xD2 \xD7\xCF\xCC\xCB \xA3\xD6 \xC5\xCC\xD8"},
    // Kazakh: and әже, қой, өзен.
    {"pt154", "\xE0\xF0\xE1\xF3\xE7 \xB8\xE6 \xC1\xEE\xE1\xF0 \xE5\xEB\xFC \xBA\xE6\xE5 \x9D\xEE\xE9 \xB5\xE7\xE5\xED",
     "\xE0\xF0\xE1\xF3\xE7 \xBA\xE6\xE5 \xC1\xEE\xE1\xF0 \xE2\xEE\xEB\xEA \xB8\xE6 \xE5\xEB\xFC \x9D\xEE\xE9 "
     "\xB5\xE7\xE5\xED"},
};

TEST(Makeindex, SortsTheDocumentsOwnBytesAndGivesThemBack)
{
    for (const OwnBytesCase& own : OWN_BYTES_CASES) {
        SCOPED_TRACE(own.encoding);
        TempFolder dir;
        std::string index = index_of_words(own.ground);
        index += "\\indexentry{\\IeC {\\cyrv }\\IeC {\\cyro }\\IeC {\\cyrl }\\IeC {\\cyrk }}{2}\n";
        write_file(dir.path("doc.idx"), index);
        write_file(dir.path("doc.log"), std::string("File: ") + own.encoding + ".def 2022/06/11 v1.0e Input encoding file\n");
        const RunResult run = run_command(makeindex_command({"-q", dir.path("doc")}));
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(entries_of(read_file(dir.path("doc.ind"))), own.ordered);
    }
}

// Each route by which pdflatex writes an 8-bit document's letters, as it
// writes them, and a Russian document's German words: sorted as the
// letters (the Latin and Greek words in an order that the language's and
// ICU's root order share), and every entry given back byte for byte.
TEST(Makeindex, SortsEveryEightBitRouteAndGivesItBackAsWritten)
{
    const struct {
        const char* what;
        const char* aux;
        const char* encoding;
        std::vector<std::string> ordered;  // the entries as the index holds them, in order
    } routes[] = {
        {"T1 and [latin1]: accents bare, letters that are commands in \\IeC", "ngerman", "latin1",
         {"Apfel", "\\\"Apfel", "\\r ar", "\\IeC {\\'\\i }tem", "Muller", "M\\\"uller", "na\\IeC {\\\"\\i }ve",
          "senor", "se\\~nor", "Strasse", "Stra\\IeC {\\ss }e", "Zahl", "zebra"}},
        {"[latin2] and the index package: the document's own bytes", "polish", "latin2",
         {"a\xE6", "\xB1\xEA", "lody", "\xA3\xF3\x64\xBC", "swat", "\xB6wit", "zebra", "\xBF\xF3\xB3w"}},
        {"LGR and [iso-8859-7]: Greek letters in \\IeC, accented ones in \\ensuregreek", "greek", "iso-8859-7",
         {"\\IeC {\\textAlpha }\\IeC {\\texttheta }\\ensuregreek {\\acctonos \\texteta }\\IeC {\\textnu }\\IeC {\\textalpha }",
          "\\ensuregreek {\\acctonos \\textalpha }\\IeC {\\textlambda }\\IeC {\\textsigma }\\IeC {\\textomicron }\\IeC "
          "{\\textvarsigma }",
          "\\ensuregreek {\\acctonos \\textAlpha }\\IeC {\\textlambda }\\IeC {\\textsigma }\\IeC {\\textomicron }\\IeC "
          "{\\textvarsigma }",
          "\\IeC {\\textalpha }\\IeC {\\textlambda }\\IeC {\\textphi }\\IeC {\\textalpha }",
          "\\IeC {\\textbeta }\\ensuregreek {\\acctonos \\texteta }\\IeC {\\texttau }\\IeC {\\textalpha }"}},
        {"a Russian document with German words, in escapes", "russian", "cp1251",
         {"\\IeC {\\CYRM }\\IeC {\\cyryu }\\IeC {\\cyrl }\\IeC {\\cyrl }\\IeC {\\cyre }\\IeC {\\cyrr }", "Muller",
          "M\\\"uller", "Stra\\IeC {\\ss }e", "Zahl"}},
        {"a Russian document with German words, in its own bytes", "russian", "cp1251",
         {"\xCC\xFE\xEB\xEB\xE5\xF0", "Muller", "M\\\"uller", "Zahl"}},
    };
    for (const auto& route : routes) {
        SCOPED_TRACE(route.what);
        TempFolder dir;
        std::string index;
        std::string ordered;
        for (std::size_t k = 0; k < route.ordered.size(); ++k) {
            // Written in another order than sorted: the last first, then the others.
            index += "\\indexentry{" + route.ordered[(k + route.ordered.size() - 1) % route.ordered.size()] + "}{1}\n";
            ordered += (k == 0 ? "" : " ") + route.ordered[k];
        }
        write_file(dir.path("doc.idx"), index);
        write_file(dir.path("doc.aux"), std::string("\\babel@aux{") + route.aux + "}{}\n");
        write_file(dir.path("doc.log"), std::string("File: ") + route.encoding + ".def 2021/02/14 v1.3d Input encoding file\n");
        const RunResult run = run_command(makeindex_command({"-q", dir.path("doc")}));
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(entries_of(read_file(dir.path("doc.ind"))), ordered);
    }
}

// A signal sent to tavlon-makeindex alone, as latexmk, TeXstudio, timeout
// or a closing terminal send it, once a shell condition holds.
struct Stop {
    int signal = 0;
    std::string once = "";
    std::string then = "";    // a shell command run after the signal
    std::string before = "";  // one run before the program starts; its fd 3 is not the program's
};

// Every failure: one line naming the file concerned, status 1 (128 + the
// signal when stopped by one), and the index, the previous .ind and .ilg as
// they were, with no litter and no kpsewhich left running.
// A failure once the indexes are read is told in a new log, whose last
// line is the one on standard error: no earlier log is left to say
// "Output written".
const std::string TOLD = "the new log ends with the line of the failure";

struct Failure {
    const char* what;
    Names arguments;  // run in the folder that holds doc.idx
    std::string report;
    std::string index = UTF8_INDEX;
    std::function<void(const TempFolder&)> setup = nullptr;
    std::string path_prefix = "";  // put before PATH; EMPTY for an empty PATH
    bool on_tiny_disk = false;     // run with a disk of one page mounted at tiny/
    Stop stop = {};
    std::string new_log = "";  // where the new log tells why: a line the new doc.ilg holds, or TOLD
    bool old_ind = true;       // an earlier doc.ind and doc.ilg are there
    bool index_on_stdin = false;  // doc.idx is also standard input
    bool as_nobody = false;       // run as an ordinary user, in a folder of its own
    std::string memory_limit = "";    // the run's address space, as prlimit --as takes it
    std::string standard_input = "";  // standard input, where it is not doc.idx
    std::string not_reached = "";     // a line of the transcript that the run stops before
    bool unwrapped = false;  // run only as itself: under valgrind its memory and speed are another's
};

// f run with at most mebibytes of address space, and input, if given, as
// its standard input.
Failure in_memory(Failure f, long mebibytes, const std::string& input = "")
{
    f.memory_limit = std::to_string(mebibytes << 20);
    f.standard_input = input;
    f.unwrapped = true;
    return f;
}

// Far more entries than a test's index has, named big.idx: seconds of
// sorting, and hundreds of megabytes of memory.
void big_index(const TempFolder& d)
{
    std::string index;
    for (long i = 0; i < 600000; ++i) {
        index += "\\indexentry{слово " + std::to_string(i * 7919 % 1000003) + "!часть " + std::to_string(i % 13) + "}{" +
                 std::to_string(i % 500 + 1) + "}\n";
    }
    write_file(d.path("big.idx"), index);
}

// A stand-in for kpsewhich in bin/ that runs until a signal ends it; it
// writes its pid to bin/pid, and the number of the signal to bin/ended.
void hanging_finder(const TempFolder& d)
{
    const std::string bin = d.path("bin");
    ASSERT_EQ(::mkdir(bin.c_str(), 0755), 0);
    write_file(bin + "/kpsewhich", "#!/bin/sh\n"
                                   "for signal in 1 2 15; do\n"
                                   "    trap \"kill \\$! 2>/dev/null; echo $signal >'" + bin + "/ended'; exit 1\" $signal\n"
                                   "done\n"
                                   "echo $$ >'" + bin + "/pid'\n"
                                   "sleep 10 & wait\n");
    ASSERT_EQ(::chmod((bin + "/kpsewhich").c_str(), 0755), 0);
}

const char* const FINDER_RUNS = "test -s bin/pid";

// The document's log as a pipe that the test holds open: the run waits in
// reading it, once it has it open, until the test has sent the signal and
// ends the log.
void log_as_pipe(const TempFolder& d)
{
    ASSERT_EQ(::mkfifo(d.path("doc.log").c_str(), 0644), 0);
}

Stop while_log_is_read(int signal)
{
    // The shell holds doc.log too until it becomes the program: only once
    // $$ runs another binary is doc.log among its files the program's own.
    return {signal,
            "[ \"$(readlink /proc/$$/exe)\" != \"$shell\" ] && ls -l /proc/$$/fd 2>/dev/null | grep -q 'doc.log$'",
            "echo '[1]' >&3; exec 3>&-", "shell=$(readlink /proc/$$/exe); exec 3<>doc.log"};
}

// The stop sent once tavlon-makeindex waits in a kernel function named
// with wchan ("pipe_read", "wait_for_partner" for a pipe's other end).
Stop while_waiting_in(int signal, const std::string& wchan, const std::string& before = "")
{
    return {signal, "[ \"$(readlink /proc/$$/exe)\" != \"$shell\" ] && grep -q " + wchan + " /proc/$$/wchan", "",
            "shell=$(readlink /proc/$$/exe)\n" + before};
}

// The stop sent while tavlon-makeindex sorts big.idx: once it holds more
// than twice its size, which only sorting takes.
Stop while_sorting(int signal)
{
    return {signal,
            "[ \"$(readlink /proc/$$/exe)\" != \"$shell\" ] && "
            "[ $(($(sed -n 's/^VmRSS:[^0-9]*\\([0-9]*\\).*/\\1/p' /proc/$$/status) * 1024)) -gt $((2 * size)) ] "
            "2>/dev/null",
            "", "shell=$(readlink /proc/$$/exe); size=$(wc -c <big.idx)"};
}

void make_pipe(const TempFolder& d, const char* name)
{
    ASSERT_EQ(::mkfifo(d.path(name).c_str(), 0644), 0);
}

// A style whose tailoring ICU refuses.
void refused_rules(const TempFolder& d)
{
    write_file(d.path("rules.ist"), "icu_rules \"&a <<< <<<\"\n");
}

std::string index_too_big_for_a_tiny_disk()
{
    std::string index;  // distinct entries, as repeats are merged
    for (int i = 0; i < 1000; ++i) {
        index += "\\indexentry{слово " + std::to_string(i) + "}{1}\n";
    }
    return index;
}

void write_protect(const std::string& path)
{
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
}

// The folder and all in it made the user nobody's, when the tests run as
// root, with a copy of the program: the build folder may be closed to others.
void hand_to_nobody(const TempFolder& d)
{
    copy_binary_to(TAVLON_MAKEINDEX_BINARY, d.path("tavlon-makeindex"));
    ASSERT_EQ(::chmod(d.root().c_str(), 0755), 0);
    if (running_as_root()) {
        ASSERT_EQ(::chown(d.root().c_str(), NOBODY, NOBODY), 0);
        for (const std::string& name : listing(d.root())) {
            ASSERT_EQ(::lchown(d.path(name).c_str(), NOBODY, NOBODY), 0);
        }
    }
}

const Failure FAILURES[] = {
    {"missing index", {"nosuch"}, "tavlon-makeindex: nosuch.idx: No such file or directory\n"},
    {"missing index with an extension", {"nosuch.idx"}, "tavlon-makeindex: nosuch.idx: No such file or directory\n"},
    {"index is a directory", {"folder.idx"}, "tavlon-makeindex: folder.idx: Is a directory\n", UTF8_INDEX,
     [](const TempFolder& d) { ASSERT_EQ(::mkdir(d.path("folder.idx").c_str(), 0755), 0); }},
    {"output names the index", {"-o", "doc.idx", "doc"},
     "tavlon-makeindex: doc.idx: is an input index; refusing to write over it\n"},
    {"log names the index", {"-t", "./doc.idx", "doc"},
     "tavlon-makeindex: ./doc.idx: is an input index; refusing to write over it\n"},
    {"output in a missing folder", {"-o", "no/doc.ind", "doc"},
     "tavlon-makeindex: no/doc.ind: No such file or directory\n", UTF8_INDEX, nullptr, "", false, {}, TOLD},
    // Refused as makeindex refuses them, though the folder would let them be
    // replaced; known before either file is written.
    {"a write-protected index", {"doc"}, "tavlon-makeindex: doc.ind: Permission denied\n", UTF8_INDEX,
     [](const TempFolder& d) { write_protect(d.path("doc.ind")); }, "", false, {}, "", true, false, true},
    {"a write-protected log", {"doc"}, "tavlon-makeindex: doc.ilg: Permission denied\n", UTF8_INDEX,
     [](const TempFolder& d) { write_protect(d.path("doc.ilg")); }, "", false, {}, "", true, false, true},
    // The line at fault is named, also under -q, and the new log put in place.
    // Bytes that are not UTF-8 never reach the engine, to come back as U+FFFD.
    {"bytes that are not UTF-8 and no LaTeX log", {"-q", "doc"},
     "tavlon-makeindex: doc.idx:2: holds bytes that are not UTF-8, and doc.log, which would name the document's "
     "8-bit input encoding, cannot be read: No such file or directory; doc.ind left as it was\n",
     "\\indexentry{ok}{1}\n\\indexentry{\xE0\xE1}{1}\n", nullptr, "", false, {}, TOLD},
    {"bytes that are not UTF-8 in a UTF-8 document", {"-q", "doc"},
     "tavlon-makeindex: doc.idx:1: holds bytes that are not UTF-8, and doc.log names no 8-bit input encoding "
     "to read them by; doc.ind left as it was\n",
     "\\indexentry{\xD0\x90\xE0}{1}\n",
     [](const TempFolder& d) { write_file(d.path("doc.log"), "File: utf8.def 2022/06/07 v1.3c UTF-8 support\n"); },
     "", false, {}, TOLD},
    {"bytes that are not UTF-8 on standard input", {"-q", "-i", "-o", "doc.ind", "-t", "doc.ilg"},
     "tavlon-makeindex: stdin:2: holds bytes that are not UTF-8, and no document's log names an 8-bit input "
     "encoding to read them by; doc.ind left as it was\n",
     "\\indexentry{ok}{1}\n\\indexentry{\xE0\xE1}{1}\n", nullptr, "", false, {}, TOLD, true, true},
    // The entry is quoted, and the log ends as the one line does.
    {"a malformed entry", {"doc"},
     "tavlon-makeindex: doc.idx:2: the first argument is not closed on its line, in `\\indexentry{a{b}{1}'; 1 of 2 "
     "entries lost; see doc.ilg; doc.ind left as it was\n",
     "\\indexentry{ok}{1}\n\\indexentry{a{b}{1}\n", nullptr, "", false, {},
     "(5 lines, 0 warnings).\ndoc.idx:2: the first argument is not closed on its line, in "
     "`\\indexentry{a{b}{1}'; 1 of 2 entries lost; doc.ind left as it was\n"},
    // A control byte is shown, not passed on to cut the line or garble the terminal.
    {"a malformed entry with a NUL byte in it", {"-q", "doc"},
     "tavlon-makeindex: doc.idx:2: the first argument is not closed on its line, in `\\indexentry{a^@{b^[[2J}{1}'; 1 "
     "of 2 entries lost; see doc.ilg; no .ind written\n",
     std::string("\\indexentry{ok}{1}\n\\indexentry{a\0{b\x1B[2J}{1}\n", 44), nullptr, "", false, {},
     "of 2 entries lost; no .ind written\n", false},
    {"malformed entries of several kinds", {"-q", "doc"},
     "tavlon-makeindex: doc.idx:2: the line ends before the second argument, in `\\indexentry{b}' (also lines 3, "
     "4); 3 of 5 entries lost; see doc.ilg; doc.ind left as it was\n",
     "\\indexentry{ok}{1}\n\\indexentry{b}\n\\indexentry{c{}{3}\n\\indexentry{a!b!c!d!e}{6}\n"
     "\\indexentry{ok}{2}\n",
     nullptr, "", false, {}, "doc.idx"},
    {"malformed entries in a second index", {"-q", "doc", "other"},
     "tavlon-makeindex: doc.idx:2: the first argument is not closed on its line, in `\\indexentry{a{b}{1}' (also "
     "other.idx:1); 2 of 3 entries lost; see doc.ilg; doc.ind left as it was\n",
     "\\indexentry{ok}{1}\n\\indexentry{a{b}{1}\n",
     [](const TempFolder& d) { write_file(d.path("other.idx"), "\\indexentry{c{}{3}\n"); }, "", false, {},
     "other.idx"},
    {"a malformed entry on standard input, its transcript on standard error", {"-q", "-i"},
     "tavlon-makeindex: stdin:2: the first argument is not closed on its line, in `\\indexentry{a{b}{1}'; 1 of 2 "
     "entries lost; no .ind written\n",
     "\\indexentry{ok}{1}\n\\indexentry{a{b}{1}\n", nullptr, "", false, {}, "", true, true},
    {"missing style file", {"-q", "-s", "nosuch.ist", "doc"},
     "tavlon-makeindex: nosuch.ist: no such style file, here or in TeX's folders; doc.ind left as it was\n"},
    {"missing style file on an empty index", {"-q", "-s", "nosuch.ist", "doc"},
     "tavlon-makeindex: nosuch.ist: no such style file, here or in TeX's folders; doc.ind left as it was\n", ""},
    {"no kpsewhich on the PATH to find TeX's style", {"-s", "gind.ist", "doc"},
     "tavlon-makeindex: kpsewhich: not found on the PATH, to find the style gind.ist; it comes with TeX Live and "
     "MiKTeX\n",
     UTF8_INDEX, nullptr, "EMPTY"},
    {"ICU refuses a style's rules", {"-s", "rules.ist", "doc"},
     "tavlon-makeindex: the collation rules are not ICU's: U_INVALID_FORMAT_ERROR; doc.ind left as it was\n",
     UTF8_INDEX, refused_rules, "", false, {}, TOLD},
    {"ICU refuses a style's rules where there was no .ind", {"-q", "-s", "rules.ist", "doc"},
     "tavlon-makeindex: the collation rules are not ICU's: U_INVALID_FORMAT_ERROR; no .ind written\n", UTF8_INDEX,
     refused_rules, "", false, {}, TOLD, false},
    {"an index and a log that are one file by another way", {"-o", "sub/../same", "-t", "same", "doc"},
     "tavlon-makeindex: same: named both as the index and as its log; refusing to write both to one file\n",
     UTF8_INDEX, [](const TempFolder& d) { ASSERT_EQ(::mkdir(d.path("sub").c_str(), 0755), 0); }},
    {"an index and a log that are one file", {"-o", "same", "-t", "./same", "doc"},
     "tavlon-makeindex: ./same: named both as the index and as its log; refusing to write both to one file\n"},
    {"the default log named as the index", {"-o", "doc.ilg", "doc"},
     "tavlon-makeindex: doc.ilg: named both as the index and as its log; refusing to write both to one file\n"},
    {"an index and a log that are hard links of one file", {"-o", "one.ind", "-t", "one.ilg", "doc"},
     "tavlon-makeindex: one.ilg: named both as the index and as its log; refusing to write both to one file\n",
     UTF8_INDEX,
     [](const TempFolder& d) {
         write_file(d.path("one.ind"), OLD_IND);
         ASSERT_EQ(::link(d.path("one.ind").c_str(), d.path("one.ilg").c_str()), 0);
     }},
    // Known before either file is replaced.
    {"a log that is a folder", {"-t", "logdir", "doc"}, "tavlon-makeindex: logdir: Is a directory\n", UTF8_INDEX,
     [](const TempFolder& d) { ASSERT_EQ(::mkdir(d.path("logdir").c_str(), 0755), 0); }},
    // Stopped from outside, as latexmk, a closing terminal or Ctrl-C stop
    // it: a program it runs is stopped too, and the run cleans up.
    {"SIGTERM while kpsewhich runs", {"-s", "gind.ist", "doc"},
     "tavlon-makeindex: stopped by signal 15 (SIGTERM); doc.ind left as it was\n", UTF8_INDEX, hanging_finder,
     "bin", false, {SIGTERM, FINDER_RUNS}},
    {"SIGHUP while kpsewhich runs", {"-s", "gind.ist", "doc"},
     "tavlon-makeindex: stopped by signal 1 (SIGHUP); doc.ind left as it was\n", UTF8_INDEX, hanging_finder,
     "bin", false, {SIGHUP, FINDER_RUNS}},
    {"SIGTERM while the document's log is read", {"-p", "any", "doc"},
     "tavlon-makeindex: stopped by signal 15 (SIGTERM); doc.ind left as it was\n", UTF8_INDEX, log_as_pipe, "",
     false, while_log_is_read(SIGTERM)},
    {"Ctrl-C while the document's log is read", {"-p", "odd", "doc"},
     "tavlon-makeindex: stopped by signal 2 (SIGINT); doc.ind left as it was\n", UTF8_INDEX, log_as_pipe, "",
     false, while_log_is_read(SIGINT)},
    // In every step: waiting for input or for a reader, or sorting.
    {"Ctrl-C while standard input never ends", {"-i", "-o", "doc.ind", "-t", "doc.ilg"},
     "tavlon-makeindex: stopped by signal 2 (SIGINT); doc.ind left as it was\n", UTF8_INDEX,
     [](const TempFolder& d) { make_pipe(d, "endless"); }, "", false,
     while_waiting_in(SIGINT, "pipe_read", "exec 0<>endless")},
    {"SIGTERM while the .ind is a pipe nobody reads", {"-o", "pipe.ind", "doc"},
     "tavlon-makeindex: stopped by signal 15 (SIGTERM); pipe.ind left as it was\n", UTF8_INDEX,
     [](const TempFolder& d) { make_pipe(d, "pipe.ind"); }, "", false, while_waiting_in(SIGTERM, "wait_for_partner")},
    {"SIGTERM while a big index is sorted", {"doc", "big"},
     "tavlon-makeindex: stopped by signal 15 (SIGTERM); doc.ind left as it was\n", UTF8_INDEX, big_index, "", false,
     while_sorting(SIGTERM), "", true, false, false, "", "", "Generating output file", true},
    // Out of memory: one line, however the input grew.
    in_memory({"standard input that never ends", {"-q", "-i", "-o", "doc.ind", "-t", "doc.ilg"},
               "tavlon-makeindex: stdin: not enough memory to read it whole\n"},
              200, "/dev/zero"),
    in_memory({"an index too big for the memory", {"-q", "big", "-o", "doc.ind", "-t", "doc.ilg"},
               "tavlon-makeindex: big.idx: not enough memory; doc.ind left as it was\n", UTF8_INDEX, big_index, "",
               false, {}, TOLD},
              150),
    in_memory({"a style that never ends", {"-q", "-s", "/dev/zero", "doc"},
               "tavlon-makeindex: /dev/zero: over 1 MiB, which no style is; not read\n"},
              200),
    {"a style of megabytes", {"-q", "-s", "big.ist", "doc"},
     "tavlon-makeindex: big.ist: over 1 MiB, which no style is; not read\n", UTF8_INDEX,
     [](const TempFolder& d) { write_file(d.path("big.ist"), std::string(2 << 20, '%')); }},
    {"disk fills up", {"-o", "tiny/doc.ind", "doc"}, "tavlon-makeindex: tiny/doc.ind: No space left on device\n",
     index_too_big_for_a_tiny_disk(), nullptr, "", true, {}, TOLD},
    {"-p any without the document's log", {"-p", "any", "doc"},
     "tavlon-makeindex: doc.log: No such file or directory\n", UTF8_INDEX, nullptr, "", false, {}, TOLD},
    {"-p even with the index on standard input alone", {"-p", "even", "-i", "-o", "doc.ind"},
     "tavlon-makeindex: -p even: needs the document's LaTeX log, and an index from standard input has none\n",
     UTF8_INDEX, nullptr, "", false, {}, "", true, true},
    {"unknown option", {"-x", "doc"},
     "tavlon-makeindex: -x: unknown option (usage: tavlon-makeindex [-cgilqrLT] [-s style] [-o ind] [-t log] "
     "[-p page] [-a language] [idx...])\n"},
    {"German order with a language", {"-g", "-a", "ukrainian", "doc"},
     "tavlon-makeindex: -g: cannot be combined with -a: each chooses the order\n"},
    {"style without its name", {"doc", "-s"}, "tavlon-makeindex: -s: a value must follow\n"},
    // -a took the index's name as its value: one line, not the usage.
    {"no index named", {"-a", "doc"},
     "tavlon-makeindex: no index named: give doc or doc.idx, or -i to read standard input (tavlon-makeindex -h "
     "for help)\n"},
    {"a long option it does not know, named as typed", {"--verbose", "doc"},
     "tavlon-makeindex: --verbose: unknown option (usage: tavlon-makeindex [-cgilqrLT] [-s style] [-o ind] "
     "[-t log] [-p page] [-a language] [idx...])\n"},
    // As makeindex: an empty name is no output to write.
    {"an empty output name", {"-o", "", "doc"}, "tavlon-makeindex: -o: its value is empty\n"},
    {"an empty log name", {"-t", "", "doc"}, "tavlon-makeindex: -t: its value is empty\n"},
    {"an empty language", {"-qa", "", "doc"}, "tavlon-makeindex: -a: its value is empty\n"},
    // Never merged into one index in silence.
    // One line for the source, not one for each \index in it.
    {"a LaTeX source given for its index", {"doc.tex"},
     "tavlon-makeindex: doc.tex: a LaTeX source, not an index: LaTeX writes its index to doc.idx; doc.ind left as "
     "it was\n",
     UTF8_INDEX,
     [](const TempFolder& d) {
         write_file(d.path("doc.tex"), "\\documentclass{book}\n\\usepackage{makeidx}\n\\makeindex\n"
                                       "\\begin{document}\nText\\index{text}, more\\index{more}.\n\\end{document}\n");
     },
     "", false, {}, TOLD},
    {"splitidx's entries for several indexes", {"doc"},
     "tavlon-makeindex: doc.idx:2: holds entries of several indexes (\\indexentry[name]), as splitidx writes them "
     "without its split option; sort them with: splitindex -m tavlon-makeindex doc\n",
     "\\indexentry{a}{1}\n\\indexentry[persons]{b}{1}\n", nullptr, "", false, {}, TOLD},
    {"a language no one knows", {"-a", "klingon", "doc"},
     "tavlon-makeindex: -a klingon: not a language babel or polyglossia names, nor a locale of ICU's\n"},
};

void PrintTo(const Failure& failure, std::ostream* out)
{
    *out << failure.what;
}

// The shell's end of the command: the program run as it is, or with the
// stop sent once its condition holds (checked for at most ten seconds).
// A program that has not ended ten seconds after the stop is killed, to
// fail the test rather than hang it.
std::string run_until(const Failure& failure)
{
    const Stop& stop = failure.stop;
    const std::string input = !failure.standard_input.empty() ? failure.standard_input
                              : failure.index_on_stdin        ? "doc.idx"
                                                              : "";
    if (stop.signal == 0) {
        return input.empty() ? "exec \"$@\"" : "exec \"$@\" <" + input;
    }
    // The program takes the shell's place, as a foreground program: one
    // started with & would ignore SIGINT. $$ is its pid.
    return stop.before + "\n"
           "(\n"
           "tries=0\n"
           "until " + stop.once + " || [ $((tries += 1)) -gt 1000 ]; do sleep 0.01; done\n"
           "kill -" + std::to_string(stop.signal) + " $$\n" +
           stop.then + "\n"
           "tries=0\n"
           "until [ ! -e /proc/$$ ] || grep -q '^State:[[:space:]]*Z' /proc/$$/status 2>/dev/null; do\n"
           "    if [ $((tries += 1)) -gt 1000 ]; then kill -9 $$; break; fi\n"
           "    sleep 0.01\n"
           "done\n"
           ") &\n"
           "exec \"$@\" 3>&-";
}

// The finder ended by the signal that was passed on, and was waited for.
void expect_stopped_stand_in(const TempFolder& dir, int signal)
{
    const pid_t sorter = std::stoi(read_file(dir.path("bin/pid")));
    const bool left_running = ::kill(sorter, 0) == 0;
    EXPECT_FALSE(left_running) << "kpsewhich left running";
    if (left_running) {
        (void)::kill(sorter, SIGKILL);
    }
    EXPECT_EQ(read_file(dir.path("bin/ended")), std::to_string(signal) + "\n");
}

class MakeindexFailure : public testing::TestWithParam<Failure> {};

TEST_P(MakeindexFailure, IsOneLineAndKeepsThePreviousIndex)
{
    const Failure& failure = GetParam();
    if (const std::string runner = makeindex_command({}).front(); failure.unwrapped && runner != TAVLON_MAKEINDEX_BINARY) {
        GTEST_SKIP() << "SKIPPED: " << failure.what << ": not under " << runner;
    }
    if (!failure.memory_limit.empty() && ADDRESS_SANITIZED) {
        GTEST_SKIP() << "SKIPPED: " << failure.what << ": a limit on memory, which AddressSanitizer's reservation exceeds";
    }
    TempFolder dir;
    write_file(dir.path("doc.idx"), failure.index);
    if (failure.old_ind) {
        write_file(dir.path("doc.ind"), OLD_IND);
        write_file(dir.path("doc.ilg"), OLD_ILG);
    }
    if (failure.setup) {
        failure.setup(dir);
    }
    if (failure.as_nobody) {
        hand_to_nobody(dir);
    }
    if (failure.on_tiny_disk) {
        const RunResult setup = run_command(on_tiny_disk(dir, {"true"}));
        if (setup.status != 0) {
            if (in_ci()) {
                FAIL() << "CI must permit mounting a tmpfs: " << setup.err;
            }
            GTEST_SKIP() << "SKIPPED: " << failure.what << ": not permitted here: " << setup.err;
        }
    }
    Names before = listing(dir.root());
    if (!failure.new_log.empty() && !failure.old_ind) {
        before.push_back("doc.ilg");
        std::sort(before.begin(), before.end());
    }
    std::string path = "/usr/bin:/bin";
    if (failure.path_prefix == "EMPTY") {
        path = dir.path("empty");
    } else if (!failure.path_prefix.empty()) {
        path = dir.path(failure.path_prefix) + ":" + path;
    }
    Names command = failure.as_nobody ? tavlon_command_at(dir.path("tavlon-makeindex"), failure.arguments)
                                      : makeindex_command_by_path(failure.arguments);
    if (!failure.memory_limit.empty()) {
        command.insert(command.begin(), {"prlimit", "--as=" + failure.memory_limit});
    }
    command.insert(command.begin(), {"sh", "-c", "cd \"$0\" && PATH=\"$1\" && shift || exit\n" + run_until(failure),
                                     dir.root(), path});
    if (failure.on_tiny_disk) {
        command = on_tiny_disk(dir, command);
    }
    if (failure.as_nobody) {
        command = as_nobody(command);
    }
    const RunResult run = run_command(command);
    EXPECT_EQ(run.status, failure.stop.signal == 0 ? 1 : 128 + failure.stop.signal);
    EXPECT_EQ(run.out, "");
    // The transcript may come before; the last line is ours.
    const std::size_t last = run.err.rfind('\n', run.err.size() - 2);
    EXPECT_EQ(last == std::string::npos ? run.err : run.err.substr(last + 1), failure.report) << run.err;
    if (failure.arguments.front() == "-q") {
        EXPECT_EQ(run.err, failure.report);
    }
    // Neither the transcript nor a new log claims what did not happen.
    EXPECT_EQ(run.err.find("Output written"), std::string::npos) << run.err;
    EXPECT_EQ(read_file(dir.path("doc.ilg")).find("Output written"), std::string::npos);
    if (!failure.not_reached.empty()) {
        EXPECT_EQ(run.err.find(failure.not_reached), std::string::npos) << run.err;
    }
    EXPECT_EQ(read_file(dir.path("doc.idx")), failure.index);
    EXPECT_EQ(read_file(dir.path("doc.ind")), failure.old_ind ? OLD_IND : "");
    if (failure.new_log.empty()) {
        EXPECT_EQ(read_file(dir.path("doc.ilg")), failure.old_ind ? OLD_ILG : "");
    } else if (failure.new_log == TOLD) {
        const std::string log = read_file(dir.path("doc.ilg"));
        const std::string line = failure.report.substr(std::string("tavlon-makeindex: ").size());
        EXPECT_EQ(log.rfind("This is tavlon-makeindex.\n", 0), 0U) << log;
        EXPECT_EQ(log.substr(log.size() - std::min(log.size(), line.size())), line) << log;
    } else {
        EXPECT_NE(read_file(dir.path("doc.ilg")).find(failure.new_log), std::string::npos) << read_file(dir.path("doc.ilg"));
    }
    EXPECT_EQ(listing(dir.root()), before);
    if (file_exists(dir.path("bin/pid"))) {
        expect_stopped_stand_in(dir, failure.stop.signal);
    }
}

std::string failure_name(const testing::TestParamInfo<Failure>& info)
{
    std::string name = info.param.what;
    std::replace_if(name.begin(), name.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) == 0; }, '_');
    return name;
}

// Help and version go to standard output, whatever else the line holds,
// and touch no file.
TEST(Makeindex, AnswersHelpAndVersion)
{
    const struct {
        Names arguments;
        std::string first_line;
        std::string holds;
    } rows[] = {
        {{"-h"}, "Usage: tavlon-makeindex [-cgilqrLT]", "  -s style "},
        {{"--help"}, "Usage: tavlon-makeindex [-cgilqrLT]", "  --version "},
        {{"-q", "doc", "-h"}, "Usage: tavlon-makeindex [-cgilqrLT]", "  -T "},
        {{"--version"}, "tavlon-makeindex " TAVLON_VERSION, "\nsorting with ICU "},
    };
    for (const auto& row : rows) {
        TempFolder dir;
        write_file(dir.path("doc.idx"), UTF8_INDEX);
        const RunResult run = run_makeindex_in(dir, row.arguments);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.out.rfind(row.first_line, 0), 0U) << run.out;
        EXPECT_NE(run.out.find(row.holds), std::string::npos) << run.out;
        EXPECT_EQ(listing(dir.root()), Names{"doc.idx"});
    }
    // Every option of the synopsis has its line.
    const std::string help = run_command(makeindex_command({"--help"})).out;
    for (const char* option : {"-s ", "-o ", "-t ", "-p ", "-a ", "-c ", "-l ", "-r ", "-q ", "-i ", "-g ", "-T ", "-L ",
                               "-h, "}) {
        EXPECT_NE(help.find(std::string("\n  ") + option), std::string::npos) << option;
    }
    Names to_full_disk = makeindex_command({"--help"});
    to_full_disk.insert(to_full_disk.begin(), {"sh", "-c", "exec \"$@\" >/dev/full", "sh"});
    const RunResult full = run_command(to_full_disk);
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.err, "tavlon-makeindex: stdout: No space left on device\n");
}

// A folder the user may not make files in, a shared build folder of root's,
// with the program copied to it: the build folder may be closed to others.
class LockedFolder {
public:
    LockedFolder()
    {
        EXPECT_EQ(::chmod(dir_.root().c_str(), 0755), 0);
        copy_binary_to(TAVLON_MAKEINDEX_BINARY, dir_.path("tavlon-makeindex"));
        EXPECT_EQ(::mkdir(locked().c_str(), 0755), 0);
        write_file(path("doc.idx"), UTF8_INDEX);
        EXPECT_EQ(::chmod(path("doc.idx").c_str(), 0644), 0);
    }
    ~LockedFolder() { (void)::chmod(locked().c_str(), 0755); }
    LockedFolder(const LockedFolder&) = delete;
    LockedFolder& operator=(const LockedFolder&) = delete;

    [[nodiscard]] std::string locked() const { return dir_.path("locked"); }
    [[nodiscard]] std::string path(const std::string& name) const { return locked() + "/" + name; }

    // A file there the user may write.
    void add_writable(const std::string& name, const std::string& text) const
    {
        write_file(path(name), text);
        EXPECT_EQ(::chmod(path(name).c_str(), 0666), 0);
    }

    [[nodiscard]] RunResult run(const Names& arguments) const
    {
        EXPECT_EQ(::chmod(locked().c_str(), 0555), 0);
        return run_command(as_nobody(tavlon_command_at(dir_.path("tavlon-makeindex"), arguments)));
    }

private:
    TempFolder dir_;
};

// As makeindex: the files there are written over where they stand, which
// the user is told, since that is not done in one step.
TEST(Makeindex, WritesOverFilesInAFolderItMayNotWriteIn)
{
    const LockedFolder folder;
    folder.add_writable("doc.ind", OLD_IND);
    folder.add_writable("doc.ilg", std::string(20000, 'x'));  // longer than the new log
    const RunResult run = folder.run({folder.path("doc")});
    EXPECT_EQ(run.status, 0) << run.err;
    for (const char* name : {"doc.ind", "doc.ilg"}) {
        const std::string note = "tavlon-makeindex: " + folder.path(name) + ": written in place: its folder is not writable\n";
        EXPECT_NE(run.err.find(note), std::string::npos) << run.err;
    }
    EXPECT_EQ(entries_of(read_file(folder.path("doc.ind"))), UTF8_ORDER);
    const std::string log = read_file(folder.path("doc.ilg"));
    EXPECT_NE(log.find("6 entries accepted"), std::string::npos) << log;
    EXPECT_NE(log.find("Output written in " + folder.path("doc.ind") +
                       " (in place, not in one step: its folder is not writable).\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("xxxx"), std::string::npos);
    EXPECT_EQ(listing(folder.locked()), (Names{"doc.idx", "doc.ilg", "doc.ind"}));
}

// A file written over where it stands keeps its old text whole when the new
// one has no room.
TEST(Makeindex, KeepsAFileWrittenOverWholeOnAFullDisk)
{
    TempFolder dir;
    if (const RunResult probe = run_command(on_tiny_disk(dir, {"true"})); probe.status != 0) {
        if (in_ci()) {
            FAIL() << "CI must permit mounting a tmpfs: " << probe.err;
        }
        GTEST_SKIP() << "SKIPPED: a full disk: not permitted here: " << probe.err;
    }
    write_file(dir.path("doc.idx"), index_too_big_for_a_tiny_disk());
    // The disk is the command's alone: what is on it is shown before it goes.
    Names command = makeindex_command_by_path({"-q", "-o", "tiny/doc.ind", "-t", "doc.ilg", "doc"});
    command.insert(command.begin(), {"sh", "-c",
                                     "cd \"$0\" && printf %s \"$1\" >tiny/doc.ind && ln tiny/doc.ind tiny/linked.ind "
                                     "&& shift || exit 99\n\"$@\"; status=$?; cat tiny/doc.ind; ls -A tiny; exit $status",
                                     dir.root(), OLD_IND});
    const RunResult run = run_command(on_tiny_disk(dir, command));
    ASSERT_NE(run.status, 99) << run.err;
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "tavlon-makeindex: tiny/doc.ind: No space left on device\n");
    EXPECT_EQ(run.out, OLD_IND + "doc.ind\nlinked.ind\n");
}

// Where a file is not there to write over, the folder is the cause, and
// nothing is written.
TEST(Makeindex, ReportsAFolderItMayNotWriteIn)
{
    for (const char* there : {"", "doc.ind"}) {
        SCOPED_TRACE(there);
        const LockedFolder folder;
        if (*there != '\0') {
            folder.add_writable(there, OLD_IND);
        }
        const Names before = listing(folder.locked());
        const RunResult run = folder.run({"-q", folder.path("doc")});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "tavlon-makeindex: " + folder.locked() + ": Permission denied\n");
        EXPECT_EQ(listing(folder.locked()), before);
        if (*there != '\0') {
            EXPECT_EQ(read_file(folder.path(there)), OLD_IND);
        }
    }
}

// kpsewhich's answer makes no file, so a folder the user may only read serves.
// Ctrl-C reaches kpsewhich alone while it runs (this process leaves it to
// the child, as system() does); the child ended by it stops the whole run,
// rather than read as a style it did not find.
TEST(Makeindex, StopsWhenCtrlCEndsKpsewhich)
{
    TempFolder dir;
    write_file(dir.path("doc.idx"), UTF8_INDEX);
    write_file(dir.path("doc.ind"), OLD_IND);
    ASSERT_EQ(::mkdir(dir.path("bin").c_str(), 0755), 0);
    write_file(dir.path("bin/kpsewhich"), "#!/bin/sh\nkill -INT $$\nsleep 5\n");
    ASSERT_EQ(::chmod(dir.path("bin/kpsewhich").c_str(), 0755), 0);
    Names command = makeindex_command_by_path({"-s", "gind.ist", "doc"});
    command.insert(command.begin(), {"sh", "-c", "cd \"$0\" && PATH=\"$0/bin:$PATH\" exec \"$@\"", dir.root()});
    const RunResult run = run_command(command);
    EXPECT_EQ(run.status, 128 + SIGINT);
    EXPECT_EQ(run.err, "tavlon-makeindex: stopped by signal 2 (SIGINT); doc.ind left as it was\n");
    EXPECT_EQ(read_file(dir.path("doc.ind")), OLD_IND);
    EXPECT_EQ(listing(dir.root()), (Names{"bin", "doc.idx", "doc.ind"}));
}

// A log that cannot be written in full is told in a short one; the .ind
// staged beside its target still goes with the run.
TEST(Makeindex, LeavesNoTemporaryFileWhenItsLogCannotBeWritten)
{
    TempFolder dir;
    const std::string name(240, 'd');  // in every line of the full log, once in the short one
    write_file(dir.path(name + ".idx"), UTF8_INDEX);
    write_file(dir.path(name + ".ilg"), OLD_ILG);
    ASSERT_EQ(::link(dir.path(name + ".ilg").c_str(), dir.path("linked.ilg").c_str()), 0);  // written in place
    Names command = makeindex_command_by_path({"-q", name});
    command.insert(command.begin(), {"sh", "-c", "cd \"$0\" && trap '' XFSZ && ulimit -f 2 && exec \"$@\"", dir.root()});
    const RunResult run = run_command(command);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "tavlon-makeindex: " + name + ".ilg: File too large\n");
    EXPECT_EQ(listing(dir.root()), (Names{name + ".idx", name + ".ilg", "linked.ilg"}));
}

TEST(Makeindex, FindsTeXsStyleInAFolderItMayNotWriteIn)
{
    TempFolder dir;
    ASSERT_EQ(::chmod(dir.root().c_str(), 0755), 0);
    write_file(dir.path("doc.idx"), UTF8_INDEX);
    ASSERT_EQ(::chmod(dir.path("doc.idx").c_str(), 0644), 0);
    const std::string program = dir.path("tavlon-makeindex");
    copy_binary_to(TAVLON_MAKEINDEX_BINARY, program);
    Names command = tavlon_command_at(program, {"-q", "-i", "-s", "gind.ist"});
    command.insert(command.begin(), {"sh", "-c", "cd \"$0\" && exec \"$@\" <doc.idx", dir.root()});
    const RunResult run = run_command(as_nobody(command));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_NE(run.out.find("\\item белка\\pfill 1"), std::string::npos) << run.out;
    EXPECT_EQ(listing(dir.root()), (Names{"doc.idx", "tavlon-makeindex"}));
}

INSTANTIATE_TEST_SUITE_P(Makeindex, MakeindexFailure, testing::ValuesIn(FAILURES), failure_name);

}  // namespace
}  // namespace tavlon
