// tavlon-makeindex: makeindex for Russian indexes. The front end: the only
// place that prints and chooses the exit status.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "engine/collation.h"
#include "makeindex/options.h"
#include "makeindex/run.h"
#include "platform/stop_requests.h"

namespace {

// The only two statuses main returns of its own; a run ended by a stop request leaves with
// end_as_stopped's value instead.
constexpr int EXIT_OK = 0;
constexpr int EXIT_FAILED = 1;
constexpr char PROGRAM[] = "tavlon-makeindex";

// Shown both in the help and in the line for an unknown option.
constexpr char SYNOPSIS[] =
    "tavlon-makeindex [-cgilqrLT] [-s style] [-o ind] [-t log] [-p page] [-a language] [idx...]";

constexpr char ABOUT[] =
    "Sorts the index of a LaTeX document in the dictionary order of its language, as makeindex would\n"
    "sort it: the main language its .aux records (Russian where none), or the one -a names (a babel\n"
    "name such as ukrainian, or an ICU code such as uk).\n";

constexpr char OPTIONS[] =
    "\n"
    "  idx          an index, doc or doc.idx; writes doc.ind and the log doc.ilg beside the first\n"
    "  -s style     a makeindex style (.ist), here or in TeX's folders; may be given again\n"
    "  -o ind       the sorted index, instead of doc.ind\n"
    "  -t log       the log, instead of doc.ilg\n"
    "  -p page      the first page: a number, or any, odd or even after the last in doc.log\n"
    "  -a language  this language's order, not the document's: ukrainian, uk, ...\n"
    "  -c           compress blanks in keys\n"
    "  -l           letter ordering: blanks do not count\n"
    "  -r           no implicit page ranges\n"
    "  -q           quiet: nothing on standard error but failures\n"
    "  -i           read standard input too, after the files\n"
    "  -g           German phonebook order (DIN 5007-2), instead of the language's\n"
    "  -T           Thai order, instead of the language's\n"
    "  -L           accepted: the order is always the language's\n"
    "  -h, --help   show this help\n"
    "  --version    show the version, and that of ICU, which sorts\n"
    "\n"
    "The manual: man tavlon-makeindex.\n";

// Every failure is one line: "tavlon-makeindex: what: why".
int fail(const std::string& what, const std::string& why)
{
    (void)std::fprintf(stderr, "%s: %s: %s\n", PROGRAM, what.c_str(), why.c_str());
    return EXIT_FAILED;
}

// What was printed reached standard output, or one line says why not.
int finish_standard_output()
{
    // A print that failed earlier inside the stream's buffer shows up only here, through ferror,
    // which is why help and version end with this check.
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        const int error = errno;
        // errno may hold no reason when the failure came from an earlier print, so EIO is reported
        // then.
        return fail("stdout", std::strerror(error != 0 ? error : EIO));
    }
    return EXIT_OK;
}

// Each problem gets one line naming the option at fault, with EXIT_FAILED; no_input has no option
// to name, so it prints its own line. EXIT_OK comes back only for none.
int report_option_problem(const tavlon::ParsedOptions& parsed)
{
    switch (parsed.problem) {
    case tavlon::OptionProblem::unknown:
        return fail(parsed.option, std::string("unknown option (usage: ") + SYNOPSIS + ")");
    case tavlon::OptionProblem::conflict:
        return fail(parsed.option, "cannot be combined with -a: each chooses the order");
    case tavlon::OptionProblem::no_value:
        return fail(parsed.option, "a value must follow");
    case tavlon::OptionProblem::empty_value:
        return fail(parsed.option, "its value is empty");
    case tavlon::OptionProblem::no_input:
        (void)std::fprintf(stderr, "%s: no index named: give doc or doc.idx, or -i to read standard input (%s -h for help)\n",
                           PROGRAM, PROGRAM);
        return EXIT_FAILED;
    case tavlon::OptionProblem::none:
        break;
    }
    return EXIT_OK;
}

int show_help()
{
    (void)std::fprintf(stdout, "Usage: %s\n%s%s", SYNOPSIS, ABOUT, OPTIONS);
    return finish_standard_output();
}

int show_version()
{
    const tavlon::engine::IcuVersion icu = tavlon::engine::icu_version();
    // An empty version means ICU could not be used; problem says why. The version line is still
    // printed, and the status then depends only on standard output.
    const std::string sorter = icu.version.empty() ? "no ICU to sort with: " + icu.problem : "ICU " + icu.version;
    (void)std::fprintf(stdout, "%s %s\nsorting with %s\n", PROGRAM, TAVLON_VERSION, sorter.c_str());
    return finish_standard_output();
}

// The notes and the transcript, unless -q asks for quiet; then the one
// line of a failure.
int report(const tavlon::IndexRun& run)
{
    if (!run.failed) {  // a failure's line is the one to read
        for (const std::string& note : run.notes) {
            (void)std::fprintf(stderr, "%s: %s\n", PROGRAM, note.c_str());
        }
    }
    (void)std::fputs(run.transcript.c_str(), stderr);
    // The transcript goes to standard error on success and failure alike, before the failure's own
    // line.
    if (!run.failed) {
        return EXIT_OK;
    }
    // With no subject the line is "tavlon-makeindex: reason", without the middle part that fail
    // adds.
    if (run.subject.empty()) {
        (void)std::fprintf(stderr, "%s: %s\n", PROGRAM, run.reason.c_str());
    } else {
        (void)fail(run.subject, run.reason);
    }
    // Cleaned up: now ended as the signal would have ended it, as the build
    // tool or shell that sent it expects.
    return run.stop_signal != 0 ? tavlon::end_as_stopped(run.stop_signal) : EXIT_FAILED;
}

}  // namespace

int main(int argc, char** argv)
{
    // argv[0], the program's own name, is left out.
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const tavlon::ParsedOptions parsed = tavlon::parse_makeindex_options(arguments);
    // Help and version are looked at before any problem, so a parse that reports both a request
    // for help and a problem still shows the help.
    if (parsed.action == tavlon::OptionAction::help) {
        return show_help();
    }
    if (parsed.action == tavlon::OptionAction::version) {
        return show_version();
    }
    if (parsed.problem != tavlon::OptionProblem::none) {
        return report_option_problem(parsed);
    }
    // Caught, so that the stack unwinds and the run's files are removed.
    try {
        // Only bad_alloc is caught; any other exception leaves main uncaught.
        return report(tavlon::make_index(parsed.request));
    } catch (const std::bad_alloc&) {
        (void)std::fprintf(stderr, "%s: not enough memory\n", PROGRAM);
        return EXIT_FAILED;
    }
}
