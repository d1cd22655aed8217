// What an index tells before sorting: LaTeX's letter escapes, bytes that
// are not UTF-8, splitidx's entries; and the keyword a style sets.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "index_scan.h"
#include "style_file.h"

namespace tavlon {
namespace {

struct Scan {
    std::string index;
    std::string keyword;
    bool has_escapes;
    bool has_8bit = false;
    std::size_t first_non_utf8_line = 0;
    std::size_t first_split_line = 0;
};

const Scan SCANS[] = {
    {"", DEFAULT_KEYWORD, false},
    {"\\indexentry{a}{1}\n\\indexentry{b}{2}", DEFAULT_KEYWORD, false},
    {"\\indexentry{\\IeC {\\cyra }}{1}\n", DEFAULT_KEYWORD, true},
    // Only at the start of a line, as LaTeX writes them.
    {" \\indexentry{a}{1}\nx\\indexentry{b}{1}\n\\indexentr\n\\indexentry", DEFAULT_KEYWORD, false},
    {"\\indexentry{a\nb}{1}\n\n\\indexentry{c}{1}\n", DEFAULT_KEYWORD, false},
    {"\\glossaryentry{a}{1}\n\\indexentry{b}{1}\n", "\\glossaryentry", false},
    // The escape head, including after a false start of it.
    {"\\IeC {\\IeC {\\", DEFAULT_KEYWORD, true},
    {"\\IeC \\IeC {\\", DEFAULT_KEYWORD, true},
    {"\\IeC {x\\IeC{\\ \\IeC  {\\", DEFAULT_KEYWORD, false},
    {"\xD0\x90\xD0\xB1", DEFAULT_KEYWORD, false, true},
    // The first line that is not UTF-8: cp1251 bytes, a form cut by the
    // line's end or the file's, overlong and surrogate forms.
    {"a\n\xD0\x90\n\xE0\xE1\n\xFF", DEFAULT_KEYWORD, false, true, 3},
    {"\xD0\n\xD0\x90", DEFAULT_KEYWORD, false, true, 1},
    {"ok\n\xE2\x80", DEFAULT_KEYWORD, false, true, 2},
    {"\xC0\xAF", DEFAULT_KEYWORD, false, true, 1},
    {"\n\n\xED\xA0\x80", DEFAULT_KEYWORD, false, true, 3},
    {"\xF4\x8F\xBF\xBF\xEF\xBF\xBF", DEFAULT_KEYWORD, false, true, 0},
    {"\xF4\x90\x80\x80", DEFAULT_KEYWORD, false, true, 1},
    // splitidx's entries for several indexes in one file.
    {"\\indexentry{a}{1}\n\\indexentry[persons]{b}{1}\n\\indexentry[x]{c}{2}\n", DEFAULT_KEYWORD, false, false,
     0, 2},
    {"x\\indexentry[persons]{b}{1}\n\\indexentry {[}{1}\n", DEFAULT_KEYWORD, false, false, 0, 0},
};

TEST(IndexScan, SpotsEscapesForeignBytesAndSplitEntries)
{
    for (const Scan& row : SCANS) {
        const IndexScan scan = scan_index(row.index, row.keyword);
        EXPECT_EQ(scan.has_escapes, row.has_escapes) << row.index;
        EXPECT_EQ(scan.has_8bit, row.has_8bit) << row.index;
        EXPECT_EQ(scan.first_non_utf8_line, row.first_non_utf8_line) << row.index;
        EXPECT_EQ(scan.first_split_line, row.first_split_line) << row.index;
    }
}

TEST(IndexScan, FindsTheKeywordAStyleSets)
{
    const std::pair<std::string, std::string> styles[] = {
        {"", ""},
        {"headings_flag 1\n", ""},
        {"keyword \"\\\\glossaryentry\"\n", "\\glossaryentry"},
        {"  keyword   \"\\\\a\"\nkeyword \"\\\\b\"\n", "\\b"},
        {"keywords \"\\\\x\"\nkeyword \"\\\\unclosed\n", ""},
        {"preamble \"keyword \\\"x\\\"\"\n", ""},
    };
    for (const auto& [style, keyword] : styles) {
        EXPECT_EQ(style_keyword(style), keyword) << style;
    }
}

TEST(StyleFile, ReadsASettingAsMakeindexDoes)
{
    const struct {
        std::string style;
        std::optional<std::string> preamble;
    } styles[] = {
        {"", std::nullopt},
        {"postamble \"x\"\n", std::nullopt},
        {"preamble \"\\\\begin{a}\\n\"\n", "\\begin{a}\n"},
        // The value on the next line, and over several lines, as TeX's gind.ist has it.
        {"preamble\n\"\\n \\\\begin{theindex}\nmore\"\n", "\n \\begin{theindex}\nmore"},
        {"preamble \"first\"\n% preamble \"comment\"\npreamble \"last\" % after\n", "last"},
        {"preamble \"quote \\\" and tab \\t\"", "quote \" and tab \t"},
        {"preamble_x \"no\"\nitem_0 \"preamble\"\n", std::nullopt},
        {"preamble \"unclosed\n", std::nullopt},
        {"preamble 'c'\n", "c"},
    };
    for (const auto& [style, preamble] : styles) {
        EXPECT_EQ(style_setting(style, "preamble"), preamble) << style;
    }
}

}  // namespace
}  // namespace tavlon
