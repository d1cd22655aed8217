// Style files laid over makeindex's defaults, and the settings makeindex
// warns of and leaves out (each case checked with makeindex 2.16).
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/style.h"

namespace tavlon::engine {
namespace {

// The defaults an .ind shows, as makeindex writes them with no style.
TEST(Style, DefaultsAreMakeindexs)
{
    const Style style;
    EXPECT_EQ(style.item_01, "\n    \\subitem ");
    EXPECT_EQ(style.item_12, "\n      \\subsubitem ");
    EXPECT_EQ(style.group_skip, "\n\n  \\indexspace\n");
    EXPECT_EQ(style.postamble, "\n\n\\end{theindex}\n");
    EXPECT_EQ(style.page_precedence, "rnaRA");
    EXPECT_EQ(style.line_max, 72);
    EXPECT_EQ(style.quote, '"');
    EXPECT_EQ(style.escape, '\\');
}

TEST(Style, AppliesEachKindOfValue)
{
    Style style;
    const StyleResult result = read_style(
        "% a comment\n"
        "preamble \"\\\\begin{theindex}\\n\\t\\\"x\\\"\n more\"\n"
        "level '>'  quote '+' % after\n"
        "headings_flag -1\nline_max 100\n"
        "keyword \"\\\\glossaryentry\"\n"
        "icu_locale \"ru\" icu_rules \"&\xD0\x95<\xD0\x81\" character_order \"CLS\"\n",
        style);
    EXPECT_TRUE(result.ok());
    EXPECT_EQ(result.applied, 9U);
    EXPECT_EQ(style.preamble, "\\begin{theindex}\n\t\"x\"\n more");
    EXPECT_EQ(style.level, '>');
    EXPECT_EQ(style.quote, '+');
    EXPECT_EQ(style.headings_flag, -1);
    EXPECT_EQ(style.line_max, 100);
    EXPECT_EQ(style.keyword, "\\glossaryentry");
    EXPECT_EQ(style.icu_locale, "ru");
    EXPECT_EQ(style.icu_rules, "&\xD0\x95<\xD0\x81");
    EXPECT_EQ(style.character_order, "CLS");
    EXPECT_EQ(style.item_0, Style().item_0);
}

// upmendex's names for the headings' settings, as its own styles use them.
TEST(Style, TakesUpmendexsNames)
{
    Style style;
    const StyleResult result = read_style(
        "lethead_flag -1\nlethead_prefix \"<\"\nlethead_suffix \">\"\nsymbol \"Sym\"\nsymbol_flag 2\n", style);
    EXPECT_TRUE(result.ok());
    EXPECT_EQ(style.headings_flag, -1);
    EXPECT_EQ(style.heading_prefix, "<");
    EXPECT_EQ(style.heading_suffix, ">");
    EXPECT_EQ(style.symbol, "Sym");
    EXPECT_EQ(style.symbol_flag, 2);
    EXPECT_TRUE(read_style("heading_flag 1\n", style).ok());
    EXPECT_EQ(style.headings_flag, 1);
}

TEST(Style, LaterSettingsAndLaterFilesWin)
{
    Style style;
    EXPECT_TRUE(read_style("delim_0 \"a\"\ndelim_0 \"b\"\nactual '='\n", style).ok());
    EXPECT_TRUE(read_style("delim_0 \"c\"\n", style).ok());
    EXPECT_EQ(style.delim_0, "c");
    EXPECT_EQ(style.actual, '=');
}

// makeindex warns of each, leaves the setting out and goes on.
// The tokens as makeindex reads them: a value on the next line or over
// several, comments, escapes, the last setting winning, a quote left open.
TEST(Style, ReadsStringsAsMakeindexDoes)
{
    const Style defaults;
    const struct {
        std::string text;
        std::string preamble;
        std::string keyword;
    } styles[] = {
        {"", defaults.preamble, defaults.keyword},
        {"preamble \"\\\\begin{a}\\n\"\n", "\\begin{a}\n", defaults.keyword},
        {"preamble\n\"\\n \\\\begin{theindex}\nmore\"\n", "\n \\begin{theindex}\nmore", defaults.keyword},
        {"preamble \"first\"\n% preamble \"comment\"\npreamble \"last\" % after\n", "last", defaults.keyword},
        {"preamble \"quote \\\" and tab \\t\"", "quote \" and tab \t", defaults.keyword},
        {"  keyword   \"\\\\a\"\nkeyword \"\\\\b\"\n", defaults.preamble, "\\b"},
        {"preamble \"keyword \\\"x\\\"\"\n", "keyword \"x\"", defaults.keyword},
        {"keyword \"\\\\unclosed\n", defaults.preamble, defaults.keyword},
    };
    for (const auto& row : styles) {
        Style style;
        (void)read_style(row.text, style);
        EXPECT_EQ(style.preamble, row.preamble) << row.text;
        EXPECT_EQ(style.keyword, row.keyword) << row.text;
    }
}

TEST(Style, ReportsWhatItLeavesOut)
{
    const struct {
        std::string text;
        std::vector<std::size_t> lines;  // of the problems
        std::size_t applied;
        std::string preamble;  // after it
    } cases[] = {
        {"foo \"x\"\npreamble \"P\"\n", {1}, 1, "P"},
        {"preamble 5\npostamble \"Q\"\n", {1}, 1, Style().preamble},
        {"preamble 'P'\n", {1}, 0, Style().preamble},
        {"level \"!\"\npreamble \"P\"\n", {1}, 1, "P"},
        {"level '!!'\n", {1}, 0, Style().preamble},
        {"line_max -3\n", {1}, 0, Style().preamble},
        {"line_max 0\n", {1}, 0, Style().preamble},
        {"line_max \"x\"\n", {1}, 0, Style().preamble},
        {"quote '\\\\'\n", {1}, 0, Style().preamble},
        {"\n% c\n\npreamble \"abc\n", {4}, 0, Style().preamble},
        // The value is whatever comes next, and after a fault the line is passed over.
        {"preamble\n", {2}, 0, Style().preamble},
        {"preamble\npostamble \"Q\"\n", {2}, 0, Style().preamble},
        {"\"stray\" preamble \"P\"\n", {1}, 0, Style().preamble},
        {"foo preamble \"P\"\n", {1}, 0, Style().preamble},
        // upmendex's settings for other scripts' headings, its script_* with
        // two values, said to be left out.
        {"kana_head \"x\"\nscript_preamble latin \"<\"\npreamble \"P\"\n", {1, 2}, 1, "P"},
        {"symbol_flag -1\n", {1}, 0, Style().preamble},
    };
    for (const auto& c : cases) {
        Style style;
        const StyleResult result = read_style(c.text, style);
        std::vector<std::size_t> lines;
        for (const StyleProblem& problem : result.problems) {
            lines.push_back(problem.line);
            EXPECT_FALSE(problem.why.empty());
        }
        EXPECT_EQ(lines, c.lines) << c.text;
        EXPECT_EQ(result.applied, c.applied) << c.text;
        EXPECT_EQ(style.preamble, c.preamble) << c.text;
        EXPECT_EQ(style.line_max, 72) << c.text;
        EXPECT_EQ(style.quote, '"') << c.text;
    }
}

}  // namespace
}  // namespace tavlon::engine
