// tavlon-makeindex: makeindex for Russian indexes. The front end: the only
// place that prints and chooses the exit status.
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "makeindex_options.h"
#include "makeindex_run.h"
#include "stop_requests.h"

namespace {

constexpr int EXIT_OK = 0;
constexpr int EXIT_FAILED = 1;
constexpr char PROGRAM[] = "tavlon-makeindex";

constexpr char SYNOPSIS[] =
    "tavlon-makeindex [-cgilqrLT] [-s style] [-o ind] [-t log] [-p page] [-a language] [idx...]";

constexpr char ABOUT[] =
    "Sorts the index of a LaTeX document in the dictionary order of its language, as makeindex would\n"
    "sort it: the main language its .aux records (Russian where none), or the one -a names (a babel\n"
    "name such as ukrainian, or an ICU code such as uk).\n";

// Every failure is one line: "tavlon-makeindex: what: why".
int fail(const std::string& what, const std::string& why)
{
    (void)std::fprintf(stderr, "%s: %s: %s\n", PROGRAM, what.c_str(), why.c_str());
    return EXIT_FAILED;
}

int report_option_problem(const tavlon::ParsedOptions& parsed)
{
    switch (parsed.problem) {
    case tavlon::OptionProblem::unknown:
        return fail(parsed.option, std::string("unknown option (usage: ") + SYNOPSIS + ")");
    case tavlon::OptionProblem::conflict:
        return fail(parsed.option, "cannot be combined with -a: each chooses the order");
    case tavlon::OptionProblem::no_value:
        return fail(parsed.option, "a value must follow");
    case tavlon::OptionProblem::no_input:
        (void)std::fprintf(stderr, "Usage: %s\n%s", SYNOPSIS, ABOUT);
        return EXIT_FAILED;
    case tavlon::OptionProblem::none:
        break;
    }
    return EXIT_OK;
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
    if (!run.failed) {
        return EXIT_OK;
    }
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
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.size() == 1 && arguments[0] == "--help") {
        (void)std::fprintf(stdout, "Usage: %s\n%s", SYNOPSIS, ABOUT);
        return EXIT_OK;
    }
    const tavlon::ParsedOptions parsed = tavlon::parse_makeindex_options(arguments);
    if (parsed.problem != tavlon::OptionProblem::none) {
        return report_option_problem(parsed);
    }
    // Caught, so that the stack unwinds and the run's files are removed.
    try {
        return report(tavlon::make_index(parsed.request));
    } catch (const std::bad_alloc&) {
        (void)std::fprintf(stderr, "%s: not enough memory\n", PROGRAM);
        return EXIT_FAILED;
    }
}
