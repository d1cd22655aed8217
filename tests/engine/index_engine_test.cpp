// The whole run: styles and indexes in, the .ind and its transcript out.
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "engine/index_engine.h"

namespace tavlon::engine {
namespace {

// The style is added only when its text is non-empty. The names doc.ist, doc.idx and doc.ind are
// the ones the transcripts below quote.
EngineInput input_of(const std::string& index, const std::string& style = "")
{
    EngineInput input;
    if (!style.empty()) {
        input.styles.push_back({"doc.ist", style});
    }
    input.indexes.push_back({"doc.idx", index});
    input.output_name = "doc.ind";
    input.log_name = "doc.ilg";
    return input;
}

// The .ind is upmendex 1.00's for the same .idx and style.
TEST(IndexEngine, WritesASmallIndexAsUpmendexDoes)
{
    // The style strings are escaped twice: "\\\\bfseries" in C++ is \\bfseries in the style, which
    // becomes \bfseries in the .ind. Entries starting with * or a digit go under Symbols. Ёж and
    // ель share the Е group. Pages 4, 5 and 6 of ель collapse to 4--6, and |textbf wraps page 1 as
    // \textbf{1}.
    const EngineRun run = run_engine(input_of("\\indexentry{яблоко}{3}\n"
                                              "\\indexentry{арбуз|textbf}{1}\n"
                                              "\\indexentry{арбуз!спелый}{2}\n"
                                              "\\indexentry{Ёж}{5}\n"
                                              "\\indexentry{ель}{4}\n"
                                              "\\indexentry{ель}{5}\n"
                                              "\\indexentry{ель}{6}\n"
                                              "\\indexentry{*звезда}{7}\n"
                                              "\\indexentry{1-й}{8}\n",
                                              "headings_flag 1\n"
                                              "heading_prefix \"{\\\\bfseries \"\n"
                                              "heading_suffix \"}\\\\hfil\\\\nopagebreak\\n\"\n"));
    ASSERT_EQ(run.problem, "");
    EXPECT_EQ(run.ind, "\\begin{theindex}\n{\\bfseries Symbols}\\hfil\\nopagebreak\n\n"
                       "  \\item *звезда, 7\n  \\item 1-й, 8\n\n  \\indexspace\n{\\bfseries А}\\hfil\\nopagebreak\n\n"
                       "  \\item арбуз, \\textbf{1}\n    \\subitem спелый, 2\n\n  \\indexspace\n"
                       "{\\bfseries Е}\\hfil\\nopagebreak\n\n  \\item Ёж, 5\n  \\item ель, 4--6\n\n  \\indexspace\n"
                       "{\\bfseries Я}\\hfil\\nopagebreak\n\n  \\item яблоко, 3\n\n\\end{theindex}\n");
    EXPECT_EQ(run.entries, 9U);
    // The 24 lines are the newline-ended lines of the .ind above, blank ones included.
    EXPECT_EQ(run.ilg, "This is tavlon-makeindex.\n"
                       "Scanning style file doc.ist... done (3 attributes redefined, 0 ignored).\n"
                       "Scanning input file doc.idx... done (9 entries accepted, 0 rejected).\n"
                       "Sorting entries... done.\n"
                       "Generating output file doc.ind... done (24 lines, 0 warnings).\n");
}

// babel's German shorthands, written as they came for babel to make the
// letters, sorted as those letters: M"uller is Müller, one item with it.
TEST(IndexEngine, SortsBabelsShorthandsAsTheirLetters)
{
    EngineInput input = input_of("\\indexentry{M\"uller}{3}\n"
                                 "\\indexentry{Muller}{1}\n"
                                 "\\indexentry{M\xC3\xBCller}{5}\n"
                                 "\\indexentry{Stra\"se}{2}\n"
                                 "\\indexentry{Strasse}{4}\n"
                                 "\\indexentry{\"Apfel}{6}\n"
                                 "\\indexentry{Zebra}{7}\n"
                                 "\\indexentry{Apfel!\"Ol}{8}\n"
                                 "\\indexentry{Anf\"uhrung \"!}{9}\n",
                                 "icu_locale \"de\"\nheadings_flag 1\n");
    // With shorthands on, "u reads as ü, so M"uller and the UTF-8 Müller become one item with
    // pages 3 and 5, written in the first form seen. A quote before ! keeps the ! as text rather
    // than a level separator and drops out itself. "Apfel sorts after Apfel, whose subitem "Ol
    // stays separate.
    input.options.letter_shorthands = true;
    const EngineRun run = run_engine(input);
    ASSERT_EQ(run.problem, "");
    EXPECT_EQ(run.ind, "\\begin{theindex}\nA\n  \\item Anf\"uhrung !, 9\n  \\item Apfel\n    \\subitem \"Ol, 8\n"
                       "  \\item \"Apfel, 6\n\n  \\indexspace\nM\n  \\item Muller, 1\n  \\item M\"uller, 3, 5\n\n"
                       "  \\indexspace\nS\n  \\item Strasse, 4\n  \\item Stra\"se, 2\n\n  \\indexspace\nZ\n"
                       "  \\item Zebra, 7\n\n\\end{theindex}\n");
}

// upmendex's own heading settings, as upmendex 1.00 writes them.
TEST(IndexEngine, HeadsGroupsUnderUpmendexsSettings)
{
    // $a and 10 begin with no letter. ab and аб begin with the Latin A and the Cyrillic А, so they
    // fall into two groups.
    const std::string idx = "\\indexentry{$a}{1}\n\\indexentry{10}{2}\n\\indexentry{аб}{3}\n\\indexentry{ab}{4}\n";
    const struct {
        std::string style;
        std::string ind;
    } cases[] = {
        {"lethead_flag 1\nlethead_prefix \"<\"\nlethead_suffix \">\\n\"\n",
         "\\begin{theindex}\n<Symbols>\n\n  \\item $a, 1\n  \\item 10, 2\n\n  \\indexspace\n<A>\n\n"
         "  \\item ab, 4\n\n  \\indexspace\n<А>\n\n  \\item аб, 3\n\n\\end{theindex}\n"},
        {"headings_flag 1\nsymbol_flag 0\n",
         "\\begin{theindex}\n\n  \\item $a, 1\n  \\item 10, 2\n\n  \\indexspace\nA\n  \\item ab, 4\n\n"
         "  \\indexspace\nА\n  \\item аб, 3\n\n\\end{theindex}\n"},
        {"headings_flag -1\nsymbol_flag 2\nsymbol \"SYM\"\nheading_suffix \"\\n\"\n",
         "\\begin{theindex}\nSYM\n\n  \\item $a, 1\n\n  \\indexspace\nnumbers\n\n  \\item 10, 2\n\n"
         "  \\indexspace\na\n\n  \\item ab, 4\n\n  \\indexspace\nа\n\n  \\item аб, 3\n\n\\end{theindex}\n"},
    };
    // The first case wraps each heading in lethead_prefix and lethead_suffix. The second leaves
    // the symbol group without a heading line. The third lowercases headings, splits numbers into
    // their own group and names the symbols SYM.
    for (const auto& c : cases) {
        const EngineRun run = run_engine(input_of(idx, c.style));
        EXPECT_TRUE(run.style_problems.empty()) << c.style;
        EXPECT_EQ(run.ind, c.ind) << c.style;
    }
}

// makeindex 2.16 rejects and warns of the same lines, and writes the same
// .ind and line count. What comes of the .ind is the caller's to say.
TEST(IndexEngine, NamesEachRejectedLineAndWarningInTheTranscript)
{
    const EngineRun run = run_engine(input_of("\\indexentry{a|(}{1}\n"
                                              "\\indexentry{a}\n"
                                              "\\indexentry{b}{2}\n"
                                              "\\indexentry{}{3}\n"
                                              "\\indexentry{c|)}{4}\n",
                                              "line_max 20\nbogus \"x\"\ndelim_0 \": \"\n"));
    EXPECT_EQ(run.ind, "\\begin{theindex}\n\n  \\item a: 1\n\n  \\indexspace\n\n  \\item b: 2\n\n  \\indexspace\n\n"
                       "  \\item c: 4\n\n\\end{theindex}\n");
    EXPECT_EQ(run.entries, 3U);
    ASSERT_EQ(run.rejected.size(), 2U);
    ASSERT_EQ(run.warnings.size(), 2U);
    ASSERT_EQ(run.style_problems.size(), 1U);
    EXPECT_EQ(run.style_problems[0], "doc.ist:2: unknown setting bogus");
    // Rejections follow the input scan, each with its line number and the raw line quoted.
    // Warnings come after the output line, and 13 is the .ind's line count.
    EXPECT_EQ(run.ilg, "This is tavlon-makeindex.\n"
                       "Scanning style file doc.ist... done (2 attributes redefined, 1 ignored).\n"
                       "doc.ist:2: unknown setting bogus\n"
                       "Scanning input file doc.idx... done (3 entries accepted, 2 rejected).\n"
                       "doc.idx:2: " + run.rejected[0].why + ", in `\\indexentry{a}'\n"
                       "doc.idx:4: " + run.rejected[1].why + ", in `\\indexentry{}{3}'\n"
                       "Sorting entries... done.\n"
                       "Generating output file doc.ind... done (13 lines, 2 warnings).\n"
                       "doc.idx:1: " + run.warnings[0].why + "\n"
                       "doc.idx:5: " + run.warnings[1].why + "\n");
}

// upmendex warns of a sorting setting it cannot honour and goes on, but
// stops on rules that ICU refuses.
TEST(IndexEngine, LeavesOutABadSortingSettingButStopsOnBadRules)
{
    // An attribute that cannot be honoured is reported as a style problem and echoed in the
    // transcript, and the sort goes on with a normal .ind.
    const EngineRun attributes = run_engine(input_of("\\indexentry{a}{1}\n", "icu_attributes \"foo:bar\"\n"));
    EXPECT_EQ(attributes.problem, "");
    ASSERT_EQ(attributes.style_problems.size(), 1U);
    EXPECT_NE(attributes.ilg.find(attributes.style_problems[0] + "\n"), std::string::npos);
    EXPECT_EQ(attributes.ind, "\\begin{theindex}\n\n  \\item a, 1\n\n\\end{theindex}\n");

    // Rules that ICU refuses set problem and leave the .ind empty.
    const EngineRun rules = run_engine(input_of("\\indexentry{a}{1}\n", "icu_rules \"&&&[\"\n"));
    EXPECT_NE(rules.problem, "");
    EXPECT_EQ(rules.ind, "");
}

// An index with no entries, or none accepted, is the preamble and
// postamble alone, as tavlon-makeindex has always written it.
TEST(IndexEngine, WritesPreambleAndPostambleForAnEmptyIndex)
{
    // Neither input yields an accepted entry, so the .ind is two lines. Setting start_page to "5"
    // does not change this.
    for (const char* index : {"", "junk\n\\indexentry{}{1}\n"}) {
        EngineInput input = input_of(index, "preamble \"PRE\\n\"\npostamble \"POST\\n\"\n");
        input.options.start_page = "5";
        const EngineRun run = run_engine(input);
        EXPECT_EQ(run.ind, "PRE\nPOST\n") << index;
        EXPECT_NE(run.ilg.find("done (2 lines, 0 warnings)"), std::string::npos) << run.ilg;
    }
}

// More entries than one run of the sort holds: the runs merged give the
// order one sort would.
TEST(IndexEngine, SortsAnIndexOfManyRunsAsOne)
{
    // Zero-padding to six digits makes byte order the numeric order. For example, i = 1 gives
    // "007919", and i = 26 gives 205894 mod 200001 = 5893, written "005893".
    constexpr long COUNT = 200000;
    std::string index;
    for (long i = 1; i <= COUNT; ++i) {
        char key[16];
        (void)std::snprintf(key, sizeof key, "%06ld", i * 7919 % (COUNT + 1));  // each of 1..COUNT once
        index += std::string("\\indexentry{") + key + "}{1}\n";
    }
    const EngineRun run = run_engine(input_of(index));
    ASSERT_EQ(run.problem, "");
    long expected = 1;
    // Each item's key is read from the six characters after "\item " (6 bytes) and must count up
    // from 1. Ending at COUNT + 1 shows that none were lost or duplicated.
    for (std::size_t at = run.ind.find("\\item "); at != std::string::npos; at = run.ind.find("\\item ", at + 1)) {
        ASSERT_EQ(std::stol(run.ind.substr(at + 6, 6)), expected) << run.ind.substr(at, 40);
        ++expected;
    }
    EXPECT_EQ(expected, COUNT + 1);
}

// A run asked to stop gives up and writes nothing.
TEST(IndexEngine, GivesUpWhenAskedToStop)
{
    EngineInput input = input_of("\\indexentry{a}{1}\n\\indexentry{b}{2}\n");
    // The callback asks to stop from the start, so the run reports stopped and no .ind text is
    // produced.
    input.stopped = [] { return true; };
    const EngineRun run = run_engine(input);
    EXPECT_TRUE(run.stopped);
    EXPECT_EQ(run.ind, "");
}

}  // namespace
}  // namespace tavlon::engine
