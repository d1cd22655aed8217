// makeindex's command line as tavlon-makeindex reads it.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "makeindex/options.h"

namespace tavlon {
namespace {

using Words = std::vector<std::string>;

// -c, -l, -r, -q and -i, as a string of the letters set.
std::string flags_of(const IndexRequest& request)
{
    // Letters are appended in the fixed order c, l, r, q, i whatever the order on the command
    // line, so "-qcl -r" compares as "clrq".
    std::string flags;
    flags += request.compress_blanks ? "c" : "";
    flags += request.letter_ordering ? "l" : "";
    flags += request.no_implicit_ranges ? "r" : "";
    flags += request.quiet ? "q" : "";
    flags += request.from_standard_input ? "i" : "";
    return flags;
}

// Fields left out of a row default to empty; rows fill them by position, so the seventh value "7"
// is start_page.
struct Accepted {
    Words arguments;
    Words index_files;
    Words style_files;
    std::string flags;
    std::string output = "";
    std::string log = "";
    std::string start_page = "";
    std::string language = "";
    std::string order = "";
};

// A value may be joined to its option (-sa.ist) or follow it. A later -p replaces an earlier one,
// "--" ends the options so "-odd.idx" and "-" are files, -a may close a cluster (-qabelarusian),
// and -L is accepted but sets none of the five flags.
const Accepted ACCEPTED[] = {
    {{"doc"}, {"doc"}, {}, ""},
    {{"-s", "a.ist", "-s", "b", "doc.idx"}, {"doc.idx"}, {"a.ist", "b"}, ""},
    {{"-sa.ist", "-oout.ind", "-tout.ilg", "doc"}, {"doc"}, {"a.ist"}, "", "out.ind", "out.ilg"},
    {{"-qcl", "-r", "-L", "doc"}, {"doc"}, {}, "clrq"},
    {{"-p", "any", "-p7", "doc"}, {"doc"}, {}, "", "", "", "7"},
    {{"-p", "odd", "doc"}, {"doc"}, {}, "", "", "", "odd"},
    {{"-qs", "st y.ist", "a", "b"}, {"a", "b"}, {"st y.ist"}, "q"},
    {{"-o", "x.ind", "--", "-odd.idx", "-"}, {"-odd.idx", "-"}, {}, "", "x.ind"},
    {{"-a", "uk", "doc"}, {"doc"}, {}, "", "", "", "", "uk"},
    {{"-qabelarusian", "doc"}, {"doc"}, {}, "q", "", "", "", "belarusian"},
    // Standard input, alone or after the files.
    {{"-i"}, {}, {}, "i"},
    {{"-qi", "doc"}, {"doc"}, {}, "qi"},
    // German phonebook order, Thai order: the last one given.
    {{"-g", "doc"}, {"doc"}, {}, "", "", "", "", "", "de@collation=phonebook"},
    {{"-gT", "doc"}, {"doc"}, {}, "", "", "", "", "", "th"},
};

TEST(MakeindexOptions, AreReadAsMakeindexReadsThem)
{
    for (const Accepted& row : ACCEPTED) {
        // Shows the argument vector in failure messages.
        const std::string shown = testing::PrintToString(row.arguments);
        const ParsedOptions parsed = parse_makeindex_options(row.arguments);
        // ASSERT ends the whole test at the first row refused, so later rows go unchecked until it
        // passes.
        ASSERT_EQ(parsed.problem, OptionProblem::none) << shown;
        const IndexRequest& request = parsed.request;
        EXPECT_EQ(request.index_files, row.index_files) << shown;
        EXPECT_EQ(request.style_files, row.style_files) << shown;
        EXPECT_EQ(flags_of(request), row.flags) << shown;
        EXPECT_EQ(request.output_file, row.output) << shown;
        EXPECT_EQ(request.log_file, row.log) << shown;
        EXPECT_EQ(request.start_page, row.start_page) << shown;
        EXPECT_EQ(request.language, row.language) << shown;
        EXPECT_EQ(request.order, row.order) << shown;
    }
}

// option is the switch the problem is reported against, empty when none is.
struct Refused {
    Words arguments;
    OptionProblem problem;
    std::string option;
};

// A letter from a cluster is reported alone ("-qx" gives "-x"); -g or -T together with -a is a
// conflict; an option last on the line lacks its value; an empty value is refused; and no file
// without -i is no_input even after "--", while "--" followed by -i names a file.
const Refused REFUSED[] = {
    {{"-x", "doc"}, OptionProblem::unknown, "-x"},
    {{"-qx", "doc"}, OptionProblem::unknown, "-x"},
    {{"-g", "-a", "uk", "doc"}, OptionProblem::conflict, "-g"},
    {{"-auk", "-T", "doc"}, OptionProblem::conflict, "-T"},
    {{"doc", "-s"}, OptionProblem::no_value, "-s"},
    {{"doc", "-o"}, OptionProblem::no_value, "-o"},
    {{"doc", "-a"}, OptionProblem::no_value, "-a"},
    {{}, OptionProblem::no_input, ""},
    {{"-q", "--"}, OptionProblem::no_input, ""},
    {{"--", "-i"}, OptionProblem::none, ""},  // a file named -i
    {{"--version=2", "doc"}, OptionProblem::unknown, "--version=2"},
    {{"-o", "", "doc"}, OptionProblem::empty_value, "-o"},
    {{"doc", "-t", ""}, OptionProblem::empty_value, "-t"},
    {{"-s", "", "doc"}, OptionProblem::empty_value, "-s"},
};

// Help and version are found inside a cluster and after a file, but not where the word is taken as
// -s's value or comes after "--".
TEST(MakeindexOptions, HelpAndVersionAreAskedForWhereverTheyStand)
{
    const struct {
        Words arguments;
        OptionAction action;
    } rows[] = {
        {{"-h"}, OptionAction::help},
        {{"-qh", "doc"}, OptionAction::help},
        {{"doc", "--help"}, OptionAction::help},
        {{"--version"}, OptionAction::version},
        {{"-s", "-h", "doc"}, OptionAction::sort},  // a style named -h
        {{"--", "-h"}, OptionAction::sort},         // an index named -h
    };
    for (const auto& row : rows) {
        const ParsedOptions parsed = parse_makeindex_options(row.arguments);
        EXPECT_EQ(parsed.problem, OptionProblem::none) << testing::PrintToString(row.arguments);
        EXPECT_EQ(parsed.action, row.action) << testing::PrintToString(row.arguments);
    }
}

TEST(MakeindexOptions, RefusesWhatItCannotHonour)
{
    for (const Refused& row : REFUSED) {
        // Both the kind of problem and the option it names must match.
        const ParsedOptions parsed = parse_makeindex_options(row.arguments);
        EXPECT_EQ(parsed.problem, row.problem) << testing::PrintToString(row.arguments);
        EXPECT_EQ(parsed.option, row.option) << testing::PrintToString(row.arguments);
    }
}

}  // namespace
}  // namespace tavlon
