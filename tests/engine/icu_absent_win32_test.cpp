// Run with no icu.dll within reach (under Wine: the stand-in hidden): the
// loader tells in one line what this Windows lacks, the engine passes that
// on instead of sorting, and tavlon-makeindex says it and keeps the .ind.
#include <gtest/gtest.h>

#include <string>

#include "engine/collation.h"
#include "engine/icu_api.h"
#include "program_runner.h"

namespace tavlon::engine {
namespace {

TEST(IcuAbsent, LoaderNamesTheMissingLibraryInOneLine)
{
    const icu::Loading& loading = icu::load();
    EXPECT_EQ(loading.api, nullptr);
    EXPECT_NE(loading.problem.find("no ICU (icu.dll"), std::string::npos) << loading.problem;
    EXPECT_EQ(loading.problem.find('\n'), std::string::npos) << loading.problem;

    const CollationOpening opening = Collation::open({"ru", {}, {}});
    EXPECT_EQ(opening.collation, nullptr);
    EXPECT_EQ(opening.problem, loading.problem);
}

TEST(IcuAbsent, MakeindexSaysSoAndKeepsTheIndex)
{
    const TempFolder folder;
    write_file(folder.path("doc.idx"), "\\indexentry{\\IeC {\\cyrya }}{1}\n");
    write_file(folder.path("doc.ind"), "old");
    const RunResult run = run_command(makeindex_command({"-q", folder.path("doc.idx")}));
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.err.find("tavlon-makeindex: this Windows has no ICU (icu.dll"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("; " + folder.path("doc.ind") + " left as it was\n"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
    EXPECT_EQ(read_file(folder.path("doc.ind")), "old");
}

}  // namespace
}  // namespace tavlon::engine
