// An item's page list from its references. Every expected list and warning
// is what makeindex 2.16 wrote for the same references in an .idx.
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "engine/page_list.h"

namespace tavlon::engine {
namespace {

// A reference as "[(|)][encap ]page"; its line is its place in the list.
// The references view written.
std::vector<PageRef> refs_of(const std::vector<std::string>& written)
{
    std::vector<PageRef> refs;
    for (const std::string& text : written) {
        PageRef ref;
        std::string_view rest = text;
        // A leading ( or ) is read as the range mark and dropped before the encap is looked for.
        // rest[0] reads the first byte, so each text must be non-empty.
        if (rest[0] == '(' || rest[0] == ')') {
            ref.range = rest[0] == '(' ? RangeMark::open : RangeMark::close;
            rest.remove_prefix(1);
        }
        // Only the first blank splits the text: before it is the encap, after it the page. So
        // textbf 2 gives encap textbf and page 2, and a text with no blank has no encap.
        const std::size_t blank = rest.find(' ');
        if (blank != std::string_view::npos) {
            ref.encap = rest.substr(0, blank);
            rest.remove_prefix(blank + 1);
        }
        ref.page = rest;
        // Every reference comes from t.idx, with lines counted from 1 in list order. So in {2,
        // textbf 2, 2} a warning at 2 names the encapped reference.
        ref.file = "t.idx";
        ref.line = refs.size() + 1;
        refs.push_back(ref);
    }
    return refs;
}

// line: why, one a line.
std::string warnings_of(const PageList& list)
{
    // Warnings keep the order build_page_list gives them, which is not always by line: a 2:
    // warning can come before a 1: one.
    std::string out;
    for (const PageWarning& warning : list.warnings) {
        EXPECT_EQ(warning.file, "t.idx");
        out += std::to_string(warning.line) + ": " + warning.why + "\n";
    }
    return out;
}

struct Case {
    std::vector<std::string> refs;
    std::string written;
    std::string warnings;
};

// Default options merge consecutive pages into runs. Each check is tagged with the expected list
// so a failing case can be found.
void check(const std::vector<Case>& cases, const Style& style, PageListOptions options = {})
{
    for (const Case& c : cases) {
        const PageList list = build_page_list(refs_of(c.refs), style, options);
        EXPECT_EQ(render_page_list(list.pieces, style), c.written) << c.written;
        EXPECT_EQ(warnings_of(list), c.warnings) << c.written;
    }
}

const char* const CONFLICT = "Conflicting entries: multiple encaps for the same page under same key.\n";

// Under the default precedence rnaRA, letters that read as roman numerals sort by value with the
// roman pages. So b, c, d, x gives x, c, d and then b as a letter, and D stays apart from the E--G
// letter run. Three or more consecutive pages under one encap merge into a run while two stay
// listed. A page already listed under another encap, or bare, is listed again with the conflict
// warning.
TEST(PageList, OrdersAndMergesAsMakeindex)
{
    check({
              {{"3", "1", "2", "5", "6", "3"}, "1--3, 5, 6", ""},
              {{"1", "2", "3", "5", "6", "iv", "ii", "B", "c", "2-3", "1-10", "3"},
               "ii, iv, c, 1, 1-10, 2, 2-3, 3, 5, 6, B", ""},
              {{"2-3", "2-4", "2-5", "3-1"}, "2-3--2-5, 3-1", ""},
              {{"b", "c", "d", "x"}, "x, c, d, b", ""},
              {{"A", "B", "C"}, "C, A, B", ""},
              {{"e", "f", "g"}, "e--g", ""},
              {{"ii-1", "ii-2", "ii-3"}, "ii-1--ii-3", ""},
              {{"X", "XI", "XII"}, "X--XII", ""},
              {{"D", "E", "F", "G"}, "D, E--G", ""},
              {{"9", "10", "11"}, "9--11", ""},
              {{"1-9", "1-10", "1-11"}, "1-9--1-11", ""},
              {{"ii", "iii", "iv", "1"}, "ii--iv, 1", ""},
              {{"1", "2", "3", "4"}, "1--4", ""},
              {{"1", "textbf 2", "3", "4"}, "1, \\textbf{2}, 3, 4", ""},
              {{"textbf 1", "textbf 2", "textbf 3"}, "\\textbf{1--3}", ""},
              {{"textbf 1", "textbf 2"}, "\\textbf{1, 2}", ""},
              {{"1", "01", "2"}, "1, 2", ""},
              {{"e", "eg", "f"}, "e, f", ""},
              {{"2", "textbf 2", "2"}, "2, \\textbf{2}", std::string("2: ") + CONFLICT},
              {{"1", "2", "textbf 2", "3"}, "1, 2, \\textbf{2}, 3", std::string("3: ") + CONFLICT},
              {{"1", "2", "3", "textbf 3", "4"}, "1--3, \\textbf{3}, 4", std::string("4: ") + CONFLICT},
              {{"1", "textbf 2", "2", "3"}, "1, 2, \\textbf{2}, 3", std::string("2: ") + CONFLICT},
              {{"textit 2", "textbf 2", "2"}, "2, \\textbf{2}, \\textit{2}",
               std::string("2: ") + CONFLICT + "1: " + CONFLICT},
          },
          Style{});
}

// A written range keeps its pages together even when there are only two (2 to 3 gives 2--3). It
// keeps its encap only when both ends share it: (2 with )textbf 4 gives a bare 2--4 and a warning.
// Inside an open range a bare page is absorbed, while a page under another encap is listed apart
// with a warning. An unclosed ( still runs to the last page after it, so (textbf 2 then 5 gives
// \textbf{2--5}.
TEST(PageList, MakesExplicitRangesAsMakeindex)
{
    check({
              {{"(16", ")21", "(20", ")22"}, "16--22",
               "3: Extra range opening operator (.\n4: Unmatched range closing operator ).\n"},
              {{"(textbf 4", ")textbf 4"}, "\\textbf{4}", ""},
              {{"(2", ")2"}, "2", ""},
              {{"(2", ")3"}, "2--3", ""},
              {{"(iv", ")3"}, "iv, 3",
               "2: Illegal range formation: starting & ending pages are of different types.\n"},
              {{"(2-3", ")3-1"}, "2-3, 3-1",
               "2: Illegal range formation: starting & ending pages cross chap/sec breaks.\n"},
              {{"(4"}, "4", "1: Unmatched range opening operator (.\n"},
              {{")5"}, "5", "1: Unmatched range closing operator ).\n"},
              {{"(4", "(5", ")7"}, "4--7", "2: Extra range opening operator (.\n"},
              {{"(2", "3", "textbf 4", ")6", "8"}, "\\textbf{4}, 2--6, 8",
               "3: Inconsistent page encapsulator textbf within range.\n"},
              {{"(textbf 2", "3", ")textbf 5"}, "\\textbf{2--5}", ""},
              {{"2", "(2", ")4", "4", "5"}, "2--5", ""},
              {{"(2", ")textbf 4"}, "2--4", "2: Range closing operator has an inconsistent encapsulator textbf.\n"},
              {{"(2", ")textbf 4", "5"}, "2--5", "2: Range closing operator has an inconsistent encapsulator textbf.\n"},
              {{"(2", ")textbf 4", "textbf 5", "textbf 6"}, "2--4, \\textbf{5, 6}",
               "2: Range closing operator has an inconsistent encapsulator textbf.\n"},
              {{"1", "2", "(3", ")5"}, "1--5", ""},
              {{")3", "(3"}, "3", "1: Unmatched range closing operator ).\n2: Unmatched range opening operator (.\n"},
              {{"(1", ")3", "(5", ")7"}, "1--3, 5--7", ""},
              {{"(textbf 2", ")textbf 4", "4"}, "\\textbf{2--4}, 4", std::string("3: ") + CONFLICT},
              {{"(textbf 2", "4", ")textbf 4"}, "\\textbf{2--4}", ""},
              {{"4", "(textbf 2", ")textbf 4"}, "\\textbf{2--4}", ""},
              {{"textit 4", "(textbf 2", ")textbf 4"}, "\\textit{4}, \\textbf{2--4}",
               "1: Inconsistent page encapsulator textit within range.\n"},
              {{"(textbf 2", ")textbf 4", "textit 4"}, "\\textbf{2--4}, \\textit{4}", std::string("3: ") + CONFLICT},
              {{")3", "3", "(3"}, "3", "1: Unmatched range closing operator ).\n3: Unmatched range opening operator (.\n"},
              {{"(3", "textbf 3", "3", ")3"}, "\\textbf{3}, 3", "2: Inconsistent page encapsulator textbf within range.\n"},
              {{"(2", "textit 4", ")4", "textbf 4"}, "\\textit{4}, 2--4, \\textbf{4}",
               "2: Inconsistent page encapsulator textit within range.\n4: " + std::string(CONFLICT)},
              {{"(2", ")4", "(2", ")4"}, "2--4",
               "3: Extra range opening operator (.\n4: Unmatched range closing operator ).\n"},
              {{"(2", "textbf 2", ")4"}, "\\textbf{2}, 2--4", "2: Inconsistent page encapsulator textbf within range.\n"},
              {{"4", "(2", ")4", "6"}, "2--4, 6", ""},
              {{"(2", ")4", "textbf 5", "textbf 6", "textbf 7"}, "2--4, \\textbf{5--7}", ""},
              {{"(2", "(textbf 3", ")5"}, "2--5", "2: Extra range opening operator (.\n"},
              {{"(textbf 2", ")7"}, "\\textbf{2--7}", ""},
              {{"(textit 7", "textbf 8"}, "\\textbf{8}, \\textit{7--8}",
               "2: Inconsistent page encapsulator textbf within range.\n1: Unmatched range opening operator (.\n"},
              {{"textit 5", "(textit 6"}, "\\textit{5, 6}", "2: Unmatched range opening operator (.\n"},
              {{"1", ")textit 1", ")textbf 1", "1"}, "1, \\textit{1}, \\textbf{1}",
               std::string("2: ") + CONFLICT + "2: Unmatched range closing operator ).\n3: " + CONFLICT +
                   "3: Unmatched range closing operator ).\n"},
              {{"(2", "textit 3", "textit 3", ")5"}, "\\textit{3}, 2--5",
               "2: Inconsistent page encapsulator textit within range.\n"},
              {{"(textbf 2", "5"}, "\\textbf{2--5}", "1: Unmatched range opening operator (.\n"},
              {{"(2", "3", "textbf 3", ")5"}, "\\textbf{3}, 2--5", "3: Inconsistent page encapsulator textbf within range.\n"},
          },
          Style{});
}

// In all, a run takes the suffix for its count: 1 to 3 is three pages and takes ff., 5 and 6 take
// f., 8 stays alone and 10 to 13 take mp. A written range counts its pages the same way, two for
// (2 )3 and four for (2 )5.
TEST(PageList, WritesTheStyleSuffixes)
{
    Style all;
    all.suffix_2p = "f.";
    all.suffix_3p = "ff.";
    all.suffix_mp = "mp";
    Style two;
    two.suffix_2p = "f.";
    Style many;
    many.suffix_mp = "mp";
    check({
              {{"1", "2", "3", "5", "6", "8", "10", "11", "12", "13"}, "1ff., 5f., 8, 10mp", ""},
              {{"(2", ")3"}, "2f.", ""},
              {{"(2", ")5"}, "2mp", ""},
          },
          all);
    // With only suffix_2p set, runs of three and four pages keep the -- form.
    check({{{"1", "2", "3", "5", "6", "7", "8"}, "1--3, 5--8", ""}}, two);
    Style three;
    // suffix_3p alone touches only three-page runs: four pages stay 1--4, the two-page written
    // range stays 2--3, and the roman iv to vi takes ff.
    three.suffix_3p = "ff.";
    check({
              {{"1", "2", "3", "4"}, "1--4", ""},
              {{"(2", ")3"}, "2--3", ""},
              {{"iv", "v", "vi"}, "ivff.", ""},
          },
          three);
    // suffix_mp alone still covers these runs: 1 to 3 gives 1mp, the adjoining ranges 1--3 and
    // 4--6 come out as one 1mp, and an unclosed (2 runs on to 7.
    check({
              {{"(2", "3", "7"}, "2mp", "1: Unmatched range opening operator (.\n"},
              {{"(1", ")3", "(4", ")6"}, "1mp", ""},
              {{"1", "2", "3"}, "1mp", ""},
              {{"2", "(textbf 2", ")textbf 4"}, "2, \\textbf{2mp}", std::string("2: ") + CONFLICT},
          },
          many);
}

// Precedence nr puts arabic before lower roman, so 1, 2 come before i, ii, and each pair takes f.
// The compositor :: makes 1::2 to 1::4 a run by their last part; it takes mp because no suffix_3p
// is set, while 1::10 stands apart. An encap wraps the suffixed run.
TEST(PageList, FollowsTheStylesPrecedenceAndCompositor)
{
    Style style;
    style.page_precedence = "nr";
    style.page_compositor = "::";
    style.delim_n = "; ";
    style.suffix_2p = "f.";
    style.suffix_mp = "mp";
    check({
              {{"ii", "2", "1", "i"}, "1f.; if.", ""},
              {{"textbf 1", "textbf 2"}, "\\textbf{1f.}", ""},
              {{"textbf 1", "textbf 2", "textbf 3"}, "\\textbf{1mp}", ""},
              {{"1::2", "1::3", "1::4", "1::10", "2"}, "1::2mp; 1::10; 2", ""},
          },
          style);
}

// With the option set, consecutive pages are listed one by one with no -- and no suffix. A written
// range still gives 3--5, and it takes in neither the 2 nor the 6 beside it.
TEST(PageList, KeepsRunsApartUnderNoImplicitRanges)
{
    check({
              {{"1", "2", "3", "5", "6", "7", "8"}, "1, 2, 3, 5, 6, 7, 8", ""},
              {{"(2", ")5"}, "2--5", ""},
              {{"1", "2", "(3", ")5", "6"}, "1, 2, 3--5, 6", ""},
          },
          Style{}, PageListOptions{true});
    Style suffixes;
    suffixes.suffix_2p = "f.";
    suffixes.suffix_3p = "ff.";
    check({{{"5", "6"}, "5, 6", ""}, {{"5", "6", "7"}, "5, 6, 7", ""}}, suffixes, PageListOptions{true});
}

// Under precedence Rn the upper-roman II leads as its own piece. 2.1 to 2.3, joined by the
// compositor ., form one range piece of 3 pages ending at 2.3, and em 4 is a single piece that
// keeps its encap. Rendering then uses delim_n, delim_r and the encap's three parts.
TEST(PageList, GivesPiecesAndRendersThemWithTheStyle)
{
    Style style;
    style.delim_n = "; ";
    style.delim_r = "-";
    style.encap_prefix = "<";
    style.encap_infix = ":";
    style.encap_suffix = ">";
    style.page_precedence = "Rn";
    style.page_compositor = ".";
    const std::vector<std::string> written{"2.1", "2.2", "2.3", "em 4", "II"};
    const PageList list = build_page_list(refs_of(written), style);
    ASSERT_EQ(list.pieces.size(), 3U);
    EXPECT_EQ(list.pieces[0].first, "II");
    EXPECT_EQ(list.pieces[1].form, PieceForm::range);
    EXPECT_EQ(list.pieces[1].last, "2.3");
    EXPECT_EQ(list.pieces[1].pages, 3U);
    EXPECT_EQ(list.pieces[2].encap, "em");
    EXPECT_EQ(render_page_list(list.pieces, style), "II; 2.1-2.3; <em:4>");
}

}  // namespace
}  // namespace tavlon::engine
