// The .ind from a sorted index. Each expected text is what upmendex 1.00
// (TeX Live 2022) wrote for an .idx of the same items under the same style,
// unless a case says it is makeindex 2.16's.
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "engine/index_writer.h"

namespace tavlon::engine {
namespace {

// A single page: first and last are the same text and the piece counts one page, so page("8") is
// written as 8; an empty encap leaves the page bare.
PagePiece page(std::string_view number, std::string_view encap = "")
{
    return {PieceForm::page, number, number, 1, encap};
}

// Two pages counted as 2. Both are listed with delim_n between them, so pair("4", "5") gives 4, 5.
// An encap wraps each page alone, giving \textbf{12}, \textbf{13} in the sample.
PagePiece pair(std::string_view first, std::string_view last, std::string_view encap = "")
{
    return {PieceForm::pair, first, last, 2, encap};
}

// A run whose page count the caller gives. The count picks the style's suffix when one is set for
// it; otherwise the ends are joined by delim_r, so range("9", "11", 3) gives 9--11 under the
// defaults.
PagePiece range(std::string_view first, std::string_view last, std::size_t pages)
{
    return {PieceForm::range, first, last, pages, ""};
}

IndexGroup letter(const std::string& head, std::vector<IndexItem> items)
{
    return {GroupKind::letters, head, std::move(items)};
}

Style style_of(const std::string& text)
{
    Style style;
    EXPECT_TRUE(read_style(text, style).ok()) << text;
    return style;
}

// *sym 8, alpha 1, alpha!beta 2, alpha!beta!gamma 3, bravo!sub 4 5,
// bravo!sub!subsub 5, charlie|textbf 6, charlie 9 10 11, delta|textbf 12 13.
SortedIndex sample()
{
    SortedIndex index;
    index.groups = {
        {GroupKind::symbols, "", {{0, "*sym", {page("8")}}}},
        letter("a", {{0, "alpha", {page("1")}}, {1, "beta", {page("2")}}, {2, "gamma", {page("3")}}}),
        letter("b", {{0, "bravo", {}}, {1, "sub", {pair("4", "5")}}, {2, "subsub", {page("5")}}}),
        letter("c", {{0, "charlie", {page("6", "textbf"), range("9", "11", 3)}}}),
        letter("d", {{0, "delta", {pair("12", "13", "textbf")}}}),
    };
    return index;
}

// name tags a failure, style is style-file text read over the defaults, start_page goes to
// write_index and is empty in every case, and expected is the whole output.
struct Case {
    const char* name;
    const char* style;
    const char* start_page;
    const char* expected;
};

// makeindex writes the encapped pair as \textbf{12, 13}; upmendex, as here,
// each page in its own encap.
const Case SAMPLE_CASES[] = {
    {"defaults", "", "",
     "\\begin{theindex}\n\n  \\item *sym, 8\n\n  \\indexspace\n\n  \\item alpha, 1\n    \\subitem beta, 2\n"
     "      \\subsubitem gamma, 3\n\n  \\indexspace\n\n  \\item bravo\n    \\subitem sub, 4, 5\n"
     "      \\subsubitem subsub, 5\n\n  \\indexspace\n\n  \\item charlie, \\textbf{6}, 9--11\n\n  \\indexspace\n\n"
     "  \\item delta, \\textbf{12}, \\textbf{13}\n\n\\end{theindex}\n"},
    {"upper-case headings",
     R"(headings_flag 1
heading_prefix "\n\\head{"
heading_suffix "}"
group_skip "\n%skip"
symhead_positive "Sym")",
     "",
     "\\begin{theindex}\n\n\\head{Sym}\n  \\item *sym, 8\n%skip\n\\head{A}\n  \\item alpha, 1\n    \\subitem beta, 2\n"
     "      \\subsubitem gamma, 3\n%skip\n\\head{B}\n  \\item bravo\n    \\subitem sub, 4, 5\n"
     "      \\subsubitem subsub, 5\n%skip\n\\head{C}\n  \\item charlie, \\textbf{6}, 9--11\n%skip\n\\head{D}\n"
     "  \\item delta, \\textbf{12}, \\textbf{13}\n\n\\end{theindex}\n"},
    {"lower-case headings",
     R"(headings_flag -1
heading_prefix "\n<"
heading_suffix ">"
symhead_negative "sym")",
     "",
     "\\begin{theindex}\n\n<sym>\n  \\item *sym, 8\n\n  \\indexspace\n\n<a>\n  \\item alpha, 1\n    \\subitem beta, 2\n"
     "      \\subsubitem gamma, 3\n\n  \\indexspace\n\n<b>\n  \\item bravo\n    \\subitem sub, 4, 5\n"
     "      \\subsubitem subsub, 5\n\n  \\indexspace\n\n<c>\n  \\item charlie, \\textbf{6}, 9--11\n\n  \\indexspace\n\n"
     "<d>\n  \\item delta, \\textbf{12}, \\textbf{13}\n\n\\end{theindex}\n"},
};

TEST(IndexWriter, WritesTheSampleUnderEachStyle)
{
    // Each case writes a fresh sample. Under the defaults no heading is written, and group_skip
    // puts a blank line, \indexspace and another blank line between groups.
    for (const Case& c : SAMPLE_CASES) {
        EXPECT_EQ(write_index(sample(), style_of(c.style), c.start_page), c.expected) << c.name;
    }
}

TEST(IndexWriter, WritesTheStartPageAfterThePreamble)
{
    SortedIndex index = sample();
    index.groups.resize(2);
    index.groups[1].items.resize(1);
    const Style style = style_of(R"(preamble "PRE"
postamble "POST"
setpage_prefix "[p="
setpage_suffix "]")");
    // The setpage_prefix, start page and setpage_suffix come straight after the preamble. The
    // newline before \item belongs to item_0, and the postamble follows the last page with nothing
    // between.
    EXPECT_EQ(write_index(index, style, "7"), "PRE[p=7]\n  \\item *sym, 8\n\n  \\indexspace\n\n  \\item alpha, 1POST");
}

// makeindex's own output: upmendex leaves item_12 out. makeindex's
// manual puts item_01 and item_12 under a parent with pages, item_x1 and
// item_x2 under one without.
TEST(IndexWriter, OpensEachItemByItsLevelAndItsParent)
{
    SortedIndex index;
    // item_01 opens b, a level-1 item after a parent with pages, and item_x1 opens e after d,
    // which has none. item_12 and item_x2 do the same a level down (c3 after b3, c after b). A
    // sibling after the first child gets plain item_1 or item_2 (c2, c4, e2, f2), while f1 after
    // e2, which has pages, takes item_12.
    index.groups = {
        letter("a", {{0, "a", {page("1")}},
                     {1, "b", {}},
                     {2, "c", {page("3")}},
                     {2, "c2", {page("3")}},
                     {1, "b3", {page("3")}},
                     {2, "c3", {page("3")}},
                     {2, "c4", {page("3")}}}),
        letter("d", {{0, "d", {}},
                     {1, "e", {page("5")}},
                     {1, "e2", {page("5")}},
                     {2, "f1", {page("5")}},
                     {2, "f2", {page("5")}}}),
    };
    const Style style = style_of(R"(item_0 "\n<0>"
item_1 "\n<1>"
item_2 "\n<2>"
item_01 "\n<01>"
item_x1 "\n<x1>"
item_12 "\n<12>"
item_x2 "\n<x2>"
group_skip ""
preamble ""
postamble "")");
    EXPECT_EQ(write_index(index, style),
              "\n<0>a, 1\n<01>b\n<x2>c, 3\n<2>c2, 3\n<1>b3, 3\n<12>c3, 3\n<2>c4, 3\n<0>d\n<x1>e, 5\n<1>e2, 5\n<12>f1, 5"
              "\n<2>f2, 5");
}

// upmendex's delimiters, encap and suffixes. makeindex writes the same.
TEST(IndexWriter, WritesTheDelimitersEncapsAndSuffixes)
{
    SortedIndex delimited;
    delimited.groups = {letter("a", {{0, "a", {range("1", "3", 3)}},
                                     {1, "b", {pair("4", "5")}},
                                     {2, "c", {page("6", "see{x}"), range("8", "11", 4)}}})};
    // Each setting writes a tagged token so its place shows: delim_0 to delim_2 by level before
    // the first page, delim_n between pieces and between a pair's pages, delim_r inside a run,
    // delim_t after the last piece, and an encap as prefix, encap, infix, page, suffix.
    EXPECT_EQ(write_index(delimited, style_of(R"(delim_0 "{0}"
delim_1 "{1}"
delim_2 "{2}"
delim_n "{n}"
delim_r "{r}"
delim_t "{t}"
encap_prefix "{p}"
encap_infix "{i}"
encap_suffix "{s}")")),
              "\\begin{theindex}\n\n  \\item a{0}1{r}3{t}\n    \\subitem b{1}4{n}5{t}\n"
              "      \\subsubitem c{2}{p}see{x}{i}6{s}{n}8{r}11{t}\n\n\\end{theindex}\n");

    SortedIndex runs;
    runs.groups = {letter("a", {{0, "a", {pair("1", "2"), range("4", "6", 3), range("8", "11", 4), page("13")}}})};
    // With all three suffixes, each run is written as its first page plus the suffix for its count
    // of 2, 3 or 4 pages; the lone 13 stays bare.
    EXPECT_EQ(write_index(runs, style_of("suffix_2p \"f\"\nsuffix_3p \"ff\"\nsuffix_mp \"fff\"\n")),
              "\\begin{theindex}\n\n  \\item a, 1f, 4ff, 8fff, 13\n\n\\end{theindex}\n");
    // With only suffix_mp set, the pair falls back to 1, 2, while the three- and four-page runs
    // both take suffix_mp.
    EXPECT_EQ(write_index(runs, style_of("suffix_mp \"ff\"\n")),
              "\\begin{theindex}\n\n  \\item a, 1, 2, 4ff, 8ff, 13\n\n\\end{theindex}\n");
}

// Where a page list breaks, for every line_max from 1 to 18: a run counts
// without the delim_n after it, a page with it, the last page alone; an
// encapped pair is two pages. makeindex breaks elsewhere (noted).
TEST(IndexWriter, BreaksAPageListAsUpmendexDoes)
{
    SortedIndex index;
    index.groups = {letter("a", {{0, "a", {range("1", "3", 3), page("5"), page("7", "x"), pair("9", "10")}}})};
    const std::string style = R"(preamble ""
postamble ""
item_0 "\n"
delim_0 ","
delim_n ";;"
delim_r "-"
encap_prefix "<"
encap_infix ">"
encap_suffix "/"
indent_space "|"
indent_length 3
)";
    // Worked at line_max 10: a,1-3;; is 7 bytes and 5;; brings it to 10, so 5 stays on the first
    // line. The run alone fits from line_max 5, since a,1-3 is 5 bytes. A broken line starts at
    // indent_length 3, not at the one byte of indent_space, so |<x>7/;; counts 10, 9;; joins it
    // from 13 and the last page 10 from 15.
    const char* const expected[] = {
        "\na,\n|1-3;;\n|5;;\n|<x>7/;;\n|9;;\n|10",  // 1; makeindex to 5: "\na,\n|1-3;;\n|5;;\n|<x>7/;;\n|9;;10"
        "\na,\n|1-3;;\n|5;;\n|<x>7/;;\n|9;;\n|10",
        "\na,\n|1-3;;\n|5;;\n|<x>7/;;\n|9;;\n|10",
        "\na,\n|1-3;;\n|5;;\n|<x>7/;;\n|9;;\n|10",
        "\na,1-3;;\n|5;;\n|<x>7/;;\n|9;;\n|10",  // 5
        "\na,1-3;;\n|5;;\n|<x>7/;;\n|9;;\n|10",  // makeindex to 7: "\na,1-3;;\n|5;;\n|<x>7/;;\n|9;;10"
        "\na,1-3;;\n|5;;\n|<x>7/;;\n|9;;\n|10",
        "\na,1-3;;\n|5;;\n|<x>7/;;\n|9;;10",
        "\na,1-3;;\n|5;;\n|<x>7/;;\n|9;;10",  // makeindex: "\na,1-3;;5;;\n|<x>7/;;\n|9;;10"
        "\na,1-3;;5;;\n|<x>7/;;\n|9;;10",  // 10
        "\na,1-3;;5;;\n|<x>7/;;\n|9;;10",
        "\na,1-3;;5;;\n|<x>7/;;\n|9;;10",
        "\na,1-3;;5;;\n|<x>7/;;9;;\n|10",  // makeindex to 15: "\na,1-3;;5;;\n|<x>7/;;\n|9;;10"
        "\na,1-3;;5;;\n|<x>7/;;9;;\n|10",
        "\na,1-3;;5;;\n|<x>7/;;9;;10",  // 15
        "\na,1-3;;5;;\n|<x>7/;;9;;10",  // makeindex: "\na,1-3;;5;;<x>7/;;\n|9;;10"
        "\na,1-3;;5;;<x>7/;;\n|9;;10",
        "\na,1-3;;5;;<x>7/;;\n|9;;10",
    };
    int line_max = 1;
    for (const char* text : expected) {
        EXPECT_EQ(write_index(index, style_of(style + "line_max " + std::to_string(line_max))), text) << line_max;
        ++line_max;
    }
}

// The count starts on the item's line with the items without pages that
// lead to it, not with a heading or pages before it on that line.
TEST(IndexWriter, CountsALineFromTheItemsThatLeadToItsPages)
{
    SortedIndex index;
    index.groups = {
        letter("a", {{0, "a", {}}, {1, "b", {page("5"), page("7")}}}),
        letter("c", {{0, "c", {}}, {1, "d", {}}, {2, "e", {page("9"), page("11")}}, {2, "f", {page("9"), page("11")}}}),
    };
    // The heading has no newline and each opener is one byte, so a line's count can be read off
    // the output. item_x1 and item_x2 open b, d and e, whose parents have no pages.
    const std::string style = R"(preamble ""
postamble ""
delim_0 ","
delim_1 ","
delim_2 ","
delim_n ";"
indent_space "|"
indent_length 3
item_0 "<"
item_1 "{"
item_x1 "["
item_2 "("
item_x2 "("
delim_t "."
headings_flag 1
heading_prefix "HH"
group_skip ""
)";
    // At line_max 8 the first line counts <a[b, (5), 5; (7) and the last page 7 (8) but not HHA,
    // so it fits; at 7 the 7 breaks. The count restarts at (f even though e's 11. precedes it on
    // the line, so at 5 (f,9; fits and 11 breaks.
    const struct {
        int line_max;
        const char* expected;
    } cases[] = {
        {4, "HHA<a[b,\n|5;\n|7.HHC<c[d(e,\n|9;\n|11.(f,\n|9;\n|11."},
        {5, "HHA<a[b,\n|5;\n|7.HHC<c[d(e,\n|9;\n|11.(f,9;\n|11."},
        {6, "HHA<a[b,\n|5;7.HHC<c[d(e,\n|9;\n|11.(f,9;\n|11."},
        {7, "HHA<a[b,5;\n|7.HHC<c[d(e,\n|9;11.(f,9;11."},
        {8, "HHA<a[b,5;7.HHC<c[d(e,\n|9;11.(f,9;11."},
        {9, "HHA<a[b,5;7.HHC<c[d(e,9;\n|11.(f,9;11."},
        {11, "HHA<a[b,5;7.HHC<c[d(e,9;11.(f,9;11."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(write_index(index, style_of(style + "line_max " + std::to_string(c.line_max))), c.expected)
            << c.line_max;
    }
}

// Bytes count, not letters: абвгд is ten.
TEST(IndexWriter, CountsUtf8InBytes)
{
    SortedIndex index;
    index.groups = {letter("а", {{0, "абвгд", {page("1"), page("3"), page("5")}}})};
    const std::string style = "preamble \"\"\npostamble \"\"\nitem_0 \"\\n\"\ndelim_0 \",\"\ndelim_n \";\"\n"
                              "indent_space \"|\"\nindent_length 3\n";
    // Each letter of абвгд is two bytes, so абвгд, is 11 and 1; makes 13. line_max 12 breaks
    // before 1 and 13 keeps it, while the whole list, with the last 5 alone, is 16.
    EXPECT_EQ(write_index(index, style_of(style + "line_max 12")), "\nабвгд,\n|1;3;5");
    EXPECT_EQ(write_index(index, style_of(style + "line_max 13")), "\nабвгд,1;\n|3;5");
    EXPECT_EQ(write_index(index, style_of(style + "line_max 16")), "\nабвгд,1;3;5");
}

TEST(IndexWriter, HeadsCyrillicLettersInTheFlagsCase)
{
    SortedIndex index;
    index.groups = {letter("ё", {{0, "ёж", {page("2")}}})};
    const std::string style = "preamble \"\"\npostamble \"\"\ngroup_skip \"\"\nheading_prefix \"\\n\"\n";
    // Casing reaches past ASCII: headings_flag 1 heads ё as Ё and -1 keeps ё. The newline before
    // \item comes from item_0.
    EXPECT_EQ(write_index(index, style_of(style + "headings_flag 1")), "\nЁ\n  \\item ёж, 2");
    EXPECT_EQ(write_index(index, style_of(style + "headings_flag -1")), "\nё\n  \\item ёж, 2");
}

// makeindex 2.16 writes an empty file for no entries, upmendex none; an
// empty \begin{theindex} ... \end{theindex} keeps LaTeX's index in place.
TEST(IndexWriter, WritesPreambleAndPostambleAloneWithoutItems)
{
    SortedIndex index;
    // The only group has no items, so no heading is written though headings_flag is 1, and the
    // start page 7 appears nowhere.
    index.groups = {letter("a", {})};
    const Style style = style_of("preamble \"PRE\"\npostamble \"POST\"\nheadings_flag 1\n");
    EXPECT_EQ(write_index(index, style, "7"), "PREPOST");
    EXPECT_EQ(write_index(SortedIndex{}, Style{}), "\\begin{theindex}\n\n\n\\end{theindex}\n");
}

// An empty group has no heading and no group_skip of its own.
TEST(IndexWriter, SkipsAnEmptyGroup)
{
    SortedIndex index;
    // b has no items, so a single group_skip stands between a and c with no B heading, and none
    // comes before the first group.
    index.groups = {letter("a", {{0, "a", {page("1")}}}), letter("b", {}), letter("c", {{0, "c", {page("2")}}})};
    const Style style = style_of("preamble \"\"\npostamble \"\"\ngroup_skip \"|\"\nheadings_flag 1\n");
    EXPECT_EQ(write_index(index, style), "A\n  \\item a, 1|C\n  \\item c, 2");
}

TEST(IndexWriter, CountsLinesAsNewlines)
{
    // count_lines counts newline bytes: the empty text gives 0, and a\n\nb, three lines of text,
    // gives 2.
    EXPECT_EQ(count_lines(""), 0U);
    EXPECT_EQ(count_lines("a\n\nb"), 2U);
}

}  // namespace
}  // namespace tavlon::engine
