// tavlon-makeindex: makeindex for Russian indexes. The front end: the only
// place that prints and chooses the exit status.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "makeindex_options.h"
#include "makeindex_run.h"
#include "stop_requests.h"

namespace {

constexpr int EXIT_OK = 0;
constexpr int EXIT_FAILED = 1;
constexpr char PROGRAM[] = "tavlon-makeindex";

constexpr char USAGE[] =
    "Usage: tavlon-makeindex [-clqrL] [-s style] [-o ind] [-t log] [-p page] idx...\n"
    "Sorts the index of a LaTeX document in Russian dictionary order, as makeindex would sort it.\n";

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
        return fail(parsed.option, "unknown option (usage: tavlon-makeindex [-clqrL] [-s style] [-o ind] "
                                   "[-t log] [-p page] idx...)");
    case tavlon::OptionProblem::unsupported:
        return fail(parsed.option, parsed.option == "-i"
                                       ? "not supported: name the .idx file instead of standard input"
                                       : "not supported: the order is always the Russian dictionary order");
    case tavlon::OptionProblem::no_value:
        return fail(parsed.option, "a value must follow");
    case tavlon::OptionProblem::no_input:
        (void)std::fputs(USAGE, stderr);
        return EXIT_FAILED;
    case tavlon::OptionProblem::none:
        break;
    }
    return EXIT_OK;
}

std::string kept(const std::string& output)
{
    return "; " + output + " left as it was";
}

int report(const tavlon::IndexRun& run)
{
    using tavlon::IndexFailure;
    switch (run.failure) {
    case IndexFailure::open_index:
    case IndexFailure::read_index:
    case IndexFailure::write_output:
    case IndexFailure::sorter_not_started:
        return fail(run.file, std::strerror(run.error));
    case IndexFailure::output_is_input:
        return fail(run.file, "is an input index; refusing to write over it");
    case IndexFailure::sorter_not_found:
        return fail(run.file,
                    "not found on the PATH; it comes with TeX Live and MiKTeX (Debian and Ubuntu: sudo apt-get install texlive-binaries)");
    case IndexFailure::sorter_failed:
        if (!run.file.empty()) {
            return fail(run.file, "no such style file here, and upmendex failed (exit status " +
                                      std::to_string(run.code) + ")" + kept(run.output_file));
        }
        return fail(tavlon::SORTER, "failed (exit status " + std::to_string(run.code) + ")" + kept(run.output_file));
    case IndexFailure::sorter_killed:
        return fail(tavlon::SORTER, "killed by signal " + std::to_string(run.code) + kept(run.output_file));
    case IndexFailure::entries_lost:
        if (run.accepted < 0) {
            return fail(run.file, "upmendex's log does not say how many entries it took" + kept(run.output_file));
        }
        return fail(run.file, std::to_string(run.expected - run.accepted) + " of " + std::to_string(run.expected) +
                                  " entries lost: upmendex took only " + std::to_string(run.accepted) +
                                  kept(run.output_file));
    case IndexFailure::stopped:
        // Cleaned up: now ended as the signal would have ended it, as the
        // build tool or shell that sent it expects.
        (void)std::fprintf(stderr, "%s: stopped by signal %d (%s)%s\n", PROGRAM, run.code,
                           tavlon::signal_name(run.code), kept(run.output_file).c_str());
        return tavlon::end_as_stopped(run.code);
    case IndexFailure::none:
        break;
    }
    return EXIT_OK;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.size() == 1 && arguments[0] == "--help") {
        (void)std::fputs(USAGE, stdout);
        return EXIT_OK;
    }
    const tavlon::ParsedOptions parsed = tavlon::parse_makeindex_options(arguments);
    if (parsed.problem != tavlon::OptionProblem::none) {
        return report_option_problem(parsed);
    }
    return report(tavlon::make_russian_index(parsed.request));
}
