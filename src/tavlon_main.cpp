// tavlon: the command-line front end. The only place that prints and
// chooses the exit status.
#include <cstdio>
#include <cstring>

#include "convert/file_conversion.h"

namespace {

constexpr int EXIT_OK = 0;
constexpr int EXIT_FAILED = 1;

// Both printers ignore a failed print: the run ends with status 1 anyway,
// and there is nowhere left to report it.
void print_usage()
{
    (void)std::fputs("Make Russian index from TeX idx-file.\n"
                     "Must be performed BEFORE makeindex!\n"
                     "The program replaces the Russian letters,\n"
                     "produced by TeX in the style \"\\IeC {\\cyra }\",\n"
                     "by normal Russian letters in Windows CP-1251\n"
                     "encoding. Windows is choosed, because\n"
                     "the codes of Russian letters\n"
                     "are ordered in Windows encoding.\n"
                     "\n",
                     stdout);
    (void)std::fputs("Usage:\n"
                     "    tavlon input-file output-file\n",
                     stdout);
}

// One line in the form of perror: "message: reason".
int fail(const char* message, const char* reason)
{
    (void)std::fprintf(stderr, "%s: %s\n", message, reason);
    return EXIT_FAILED;
}

int fail_with_errno(const char* message, int error)
{
    return fail(message, std::strerror(error));
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        print_usage();
        return EXIT_FAILED;
    }
    const tavlon::FileConversionResult result = tavlon::convert_file(argv[1], argv[2]);
    switch (result.failed) {
    case tavlon::FileStep::open_input:
        return fail_with_errno("Cannot open input file", result.error);
    case tavlon::FileStep::same_file:
        return fail("Cannot open output file", "Input file and output file are the same");
    case tavlon::FileStep::open_output:
        return fail_with_errno("Cannot open output file", result.error);
    case tavlon::FileStep::read:
        return fail_with_errno("Cannot read input file", result.error);
    case tavlon::FileStep::write:
        return fail_with_errno("Cannot write output file", result.error);
    case tavlon::FileStep::done:
        break;
    }
    return EXIT_OK;
}
