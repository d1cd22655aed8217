// Run with no icu.dll within reach (under Wine: the stand-in hidden): the
// loader tells in one line what this Windows lacks, and the engine passes
// that on instead of sorting.
#include <gtest/gtest.h>

#include <string>

#include "engine/collation.h"
#include "engine/icu_api.h"

namespace tavlon::engine {
namespace {

TEST(IcuAbsent, LoaderNamesTheMissingLibraryInOneLine)
{
    const icu::Loading& loading = icu::load();
    EXPECT_EQ(loading.api, nullptr);
    EXPECT_NE(loading.problem.find("no ICU (icu.dll"), std::string::npos) << loading.problem;
    EXPECT_EQ(loading.problem.find('\n'), std::string::npos) << loading.problem;

    const CollationOpening opening = Collation::open({"ru", {}, {}, {}});
    EXPECT_EQ(opening.collation, nullptr);
    EXPECT_EQ(opening.problem, loading.problem);
}

}  // namespace
}  // namespace tavlon::engine
