// What an index tells before sorting: LaTeX's letter escapes, bytes that
// are not UTF-8, splitidx's entries; and the keyword a style sets.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "makeindex/index_precheck.h"
#include "engine/style.h"

namespace tavlon {
namespace {

const std::string INDEXENTRY = engine::Style{}.keyword;

struct Scan {
    std::string index;
    std::string keyword;
    bool has_escapes;
    bool has_8bit = false;
    std::size_t first_non_utf8_line = 0;
    std::size_t first_split_line = 0;
};

const Scan SCANS[] = {
    {"", INDEXENTRY, false},
    {"\\indexentry{a}{1}\n\\indexentry{b}{2}", INDEXENTRY, false},
    {"\\indexentry{\\IeC {\\cyra }}{1}\n", INDEXENTRY, true},
    // Only at the start of a line, as LaTeX writes them.
    {" \\indexentry{a}{1}\nx\\indexentry{b}{1}\n\\indexentr\n\\indexentry", INDEXENTRY, false},
    {"\\indexentry{a\nb}{1}\n\n\\indexentry{c}{1}\n", INDEXENTRY, false},
    {"\\glossaryentry{a}{1}\n\\indexentry{b}{1}\n", "\\glossaryentry", false},
    // The escape head, including after a false start of it.
    {"\\IeC {\\IeC {\\", INDEXENTRY, true},
    {"\\IeC \\IeC {\\", INDEXENTRY, true},
    {"\\IeC {x\\IeC{\\ \\IeC  {\\", INDEXENTRY, false},
    {"\xD0\x90\xD0\xB1", INDEXENTRY, false, true},
    // The first line that is not UTF-8: cp1251 bytes, a form cut by the
    // line's end or the file's, overlong and surrogate forms.
    {"a\n\xD0\x90\n\xE0\xE1\n\xFF", INDEXENTRY, false, true, 3},
    {"\xD0\n\xD0\x90", INDEXENTRY, false, true, 1},
    {"ok\n\xE2\x80", INDEXENTRY, false, true, 2},
    {"\xC0\xAF", INDEXENTRY, false, true, 1},
    {"\n\n\xED\xA0\x80", INDEXENTRY, false, true, 3},
    {"\xF4\x8F\xBF\xBF\xEF\xBF\xBF", INDEXENTRY, false, true, 0},
    {"\xF4\x90\x80\x80", INDEXENTRY, false, true, 1},
    // splitidx's entries for several indexes in one file.
    {"\\indexentry{a}{1}\n\\indexentry[persons]{b}{1}\n\\indexentry[x]{c}{2}\n", INDEXENTRY, false, false,
     0, 2},
    {"x\\indexentry[persons]{b}{1}\n\\indexentry {[}{1}\n", INDEXENTRY, false, false, 0, 0},
};

TEST(IndexScan, SpotsEscapesForeignBytesAndSplitEntries)
{
    for (const Scan& row : SCANS) {
        const IndexScan scan = scan_index(row.index, row.keyword, false);
        EXPECT_EQ(scan.has_escapes, row.has_escapes) << row.index;
        EXPECT_EQ(scan.has_8bit, row.has_8bit) << row.index;
        EXPECT_EQ(scan.first_non_utf8_line, row.first_non_utf8_line) << row.index;
        EXPECT_EQ(scan.first_split_line, row.first_split_line) << row.index;
    }
}

}  // namespace
}  // namespace tavlon
