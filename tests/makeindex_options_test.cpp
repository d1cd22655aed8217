// makeindex's command line as tavlon-makeindex reads it.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "makeindex_options.h"

namespace tavlon {
namespace {

using Words = std::vector<std::string>;

// One command line the parser must accept, with the IndexRequest fields it should yield; language
// defaults to empty, so rows without -a expect none.
struct Accepted {
    Words arguments;
    Words index_files;
    Words style_files;
    Words sorter_flags;
    std::string output;
    std::string log;
    bool quiet;
    std::string language = "";
};

// Values attach or follow, -q groups with later letters, -c -l -r pass on as sorter flags while -L
// does not, -p's value follows it, and "--" makes dashed words index names.
const Accepted ACCEPTED[] = {
    {{"doc"}, {"doc"}, {}, {}, "", "", false},
    {{"-s", "a.ist", "-s", "b", "doc.idx"}, {"doc.idx"}, {"a.ist", "b"}, {}, "", "", false},
    {{"-sa.ist", "-oout.ind", "-tout.ilg", "doc"}, {"doc"}, {"a.ist"}, {}, "out.ind", "out.ilg", false},
    {{"-qcl", "-r", "-L", "doc"}, {"doc"}, {}, {"-c", "-l", "-r"}, "", "", true},
    {{"-p", "any", "-p7", "doc"}, {"doc"}, {}, {"-p", "any", "-p", "7"}, "", "", false},
    {{"-qs", "st y.ist", "a", "b"}, {"a", "b"}, {"st y.ist"}, {}, "", "", true},
    {{"-o", "x.ind", "--", "-odd.idx", "-"}, {"-odd.idx", "-"}, {}, {}, "x.ind", "", false},
    {{"-a", "uk", "doc"}, {"doc"}, {}, {}, "", "", false, "uk"},
    {{"-qabelarusian", "doc"}, {"doc"}, {}, {}, "", "", true, "belarusian"},
};

TEST(MakeindexOptions, AreReadAsMakeindexReadsThem)
{
    for (const Accepted& row : ACCEPTED) {
        const ParsedOptions parsed = parse_makeindex_options(row.arguments);
        // ASSERT ends the test at the first refused row, before its request is compared; each
        // message is labelled with the row's first argument.
        ASSERT_EQ(parsed.problem, OptionProblem::none) << row.arguments[0];
        const IndexRequest& request = parsed.request;
        EXPECT_EQ(request.index_files, row.index_files) << row.arguments[0];
        EXPECT_EQ(request.style_files, row.style_files) << row.arguments[0];
        EXPECT_EQ(request.sorter_flags, row.sorter_flags) << row.arguments[0];
        EXPECT_EQ(request.output_file, row.output) << row.arguments[0];
        EXPECT_EQ(request.log_file, row.log) << row.arguments[0];
        EXPECT_EQ(request.quiet, row.quiet) << row.arguments[0];
        EXPECT_EQ(request.language, row.language) << row.arguments[0];
    }
}

// A command line the parser must refuse, with the problem and the option it names, empty where no
// option is at fault.
struct Refused {
    Words arguments;
    OptionProblem problem;
    std::string option;
};

// An unknown letter is named alone even inside -qx; a valued option at the end has no value; no
// index word, even after "--", is no_input.
const Refused REFUSED[] = {
    {{"-x", "doc"}, OptionProblem::unknown, "-x"},
    {{"-qx", "doc"}, OptionProblem::unknown, "-x"},
    {{"-g", "doc"}, OptionProblem::unsupported, "-g"},
    {{"-T", "doc"}, OptionProblem::unsupported, "-T"},
    {{"-i"}, OptionProblem::unsupported, "-i"},
    {{"doc", "-s"}, OptionProblem::no_value, "-s"},
    {{"doc", "-o"}, OptionProblem::no_value, "-o"},
    {{"doc", "-a"}, OptionProblem::no_value, "-a"},
    {{}, OptionProblem::no_input, ""},
    {{"-q", "--"}, OptionProblem::no_input, ""},
};

TEST(MakeindexOptions, RefusesWhatItCannotHonour)
{
    for (const Refused& row : REFUSED) {
        const ParsedOptions parsed = parse_makeindex_options(row.arguments);
        // PrintToString shows the whole argument list, which may be empty, where row.arguments[0]
        // could not.
        EXPECT_EQ(parsed.problem, row.problem) << testing::PrintToString(row.arguments);
        EXPECT_EQ(parsed.option, row.option) << testing::PrintToString(row.arguments);
    }
}

}  // namespace
}  // namespace tavlon
