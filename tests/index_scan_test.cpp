// Counting the entries of an index, spotting LaTeX's letter escapes, and
// reading the sorting program's count back from its log.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "index_scan.h"
#include "memory_streams.h"

namespace tavlon {
namespace {

struct Scan {
    std::string index;
    std::string keyword;
    std::size_t entries;
    bool has_escapes;
};

const Scan SCANS[] = {
    {"", DEFAULT_KEYWORD, 0, false},
    {"\\indexentry{a}{1}\n\\indexentry{b}{2}", DEFAULT_KEYWORD, 2, false},
    {"\\indexentry{\\IeC {\\cyra }}{1}\n", DEFAULT_KEYWORD, 1, true},
    // Only at the start of a line, as LaTeX writes them.
    {" \\indexentry{a}{1}\nx\\indexentry{b}{1}\n\\indexentr\n\\indexentry", DEFAULT_KEYWORD, 1, false},
    {"\\indexentry{a\nb}{1}\n\n\\indexentry{c}{1}\n", DEFAULT_KEYWORD, 2, false},
    {"\\glossaryentry{a}{1}\n\\indexentry{b}{1}\n", "\\glossaryentry", 1, false},
    // The escape head, including after a false start of it.
    {"\\IeC {\\IeC {\\", DEFAULT_KEYWORD, 0, true},
    {"\\IeC \\IeC {\\", DEFAULT_KEYWORD, 0, true},
    {"\\IeC {x\\IeC{\\ \\IeC  {\\", DEFAULT_KEYWORD, 0, false},
    {"\xD0\x90\xD0\xB1", DEFAULT_KEYWORD, 0, false},
};

TEST(IndexScan, CountsEntriesAndSpotsEscapesWhereverReadsAreCut)
{
    for (const Scan& row : SCANS) {
        for (std::size_t cut = 1; cut <= row.index.size() + 1; ++cut) {
            MemorySource source(row.index, {cut});
            const IndexScan scan = scan_index(source, row.keyword);
            EXPECT_EQ(scan.error, 0);
            EXPECT_EQ(scan.entries, row.entries) << row.index << " cut " << cut;
            EXPECT_EQ(scan.has_escapes, row.has_escapes) << row.index << " cut " << cut;
        }
    }
}

TEST(IndexScan, ReportsAFailedRead)
{
    MemorySource source("\\indexentry{a}{1}\n", {4});
    source.fail_at(8, EIO);
    EXPECT_EQ(scan_index(source, DEFAULT_KEYWORD).error, EIO);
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

TEST(IndexScan, ReadsTheAcceptedCountFromTheLog)
{
    const std::pair<std::string, long> logs[] = {
        {"", -1},
        {"Scanning input file a.idx....done (3 entries accepted, 0 rejected).\n", 3},
        // Several files: the total comes last.
        {"a.idx....done (23 entries accepted, 28 rejected).\nb.idx....done (10 entries accepted, 0 "
         "rejected).\n33 entries accepted, 28 rejected.\n",
         33},
        {"entries accepted\n", -1},
    };
    for (const auto& [log, count] : logs) {
        EXPECT_EQ(accepted_entries(log), count) << log;
    }
}

}  // namespace
}  // namespace tavlon
