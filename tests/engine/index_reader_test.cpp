// Reading .idx lines into entries. Which lines are taken, and how each is
// split, was checked line by line with makeindex 2.16.
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "engine/index_reader.h"

namespace tavlon::engine {
namespace {

// Levels as key@text (=shown, where it is another), joined by !, then
// |encap, ( or ) for a range, and the page.
std::string shown(const IndexEntry& entry)
{
    // Builds the string one level at a time; the "!" goes in only once out already holds
    // something, and "@text" and "=shown" are added only when the level has them.
    std::string out;
    for (const EntryLevel& level : entry.levels()) {
        out += out.empty() ? "" : "!";
        out += level.key();
        out += level.has_text() ? "@" + std::string(level.text()) : "";
        out += level.shown().empty() ? "" : "=" + std::string(level.shown());
    }
    // The range mark is written between the "|" and the encap, so an open range with encap bold
    // reads "a|(bold 1".
    const char* range = entry.range == RangeMark::open ? "(" : entry.range == RangeMark::close ? ")" : "";
    // The "|" is always written, so an entry with neither encap nor range ends as "alpha| 1".
    return out + "|" + range + std::string(entry.encap()) + " " + std::string(entry.page());
}

// Each line is read as an input of its own and must give exactly one entry or exactly one rejected
// line, never both and never neither.
TEST(IndexReader, TakesTheLinesMakeindexTakes)
{
    const struct {
        std::string line;
        bool taken;
    } lines[] = {
        {"\\indexentry{ok}{1}", true},
        {"\\indexentry{x}{7}", true},  // no newline at the end
        {"\\indexentry{nosecond}", false},
        {"\\indexentry", false},
        {"\\indexentry{incomplete", false},
        {"\\indexentry{x}{1", false},
        {"\\indexentry{multi", false},
        {"line}{3}", false},
        {"\\indexentry{a!b!c!d}{1}", false},
        {"\\indexentry{a@b@c}{1}", false},
        {"\\indexentry{a|b|c}{1}", false},
        {"\\indexentry{a|b!c}{1}", false},
        {"\\indexentry{a|b@c}{1}", false},
        {"\\indexentry{a!!b}{1}", false},
        {"\\indexentry{!a}{1}", false},
        {"\\indexentry{@a}{1}", false},
        {"\\indexentry{|b}{1}", false},
        {"\\indexentry{!}{1}", false},
        {"\\indexentry{@}{1}", false},
        {"\\indexentry{|}{1}", false},
        {"\\indexentry{}{1}", false},
        {"\\indexentry{a!@x}{1}", false},
        {"\\indexentry{a!}{1}", true},
        {"\\indexentry{a!!}{1}", true},
        {"\\indexentry{a@}{1}", true},
        {"\\indexentry{a|}{1}", true},
        {"\\indexentry{ }{1}", true},
        {"\\indexentry{br{ace}{1}", false},
        {"\\indexentry{a}b}{1}", false},
        {"\\indexentry{qend\"}{1}", false},
        {"\\indexentry{a|b\"}{1}", false},
        {"\\indexentry{a\\}{1}", false},
        {"\\indexentry{a\\\\}{1}", true},
        {"\\indexentry{a\\}b}{1}", true},
        {"\\indexentry{x}{1 2}", false},
        {"\\indexentry{x}{i v}", false},
        {"\\indexentry{x}{\\relax 3}", false},
        {"\\indexentry{x}{ 4}", true},
        {"\\indexentry{x}{1\t}", true},
        {"\\indexentry{x} {5}", true},
        {"\t\\indexentry{x}{1}\t", true},
        {"\\index entry{x}{1}", true},
        {"\\indexentry{x}{7}trailing", false},
        {"\\indexentry{x}{1 }x", false},
        {"\\indexentry{x}{7}%c", false},
        {"\\indexentry{x}{7}\\indexentry{y}{8}", false},
        {"\\indexentry{x}{1}{2}", false},
        {"\\indexentry{x}{{1}}", false},
        {"\\indexentry{x}{1}}", false},
        {"garbage line", false},
        {"garbage{x}{1}", false},
        {"{x}{1}", false},
        {"{1}", false},
        {"x\\indexentry{x}{1}", false},
        {"\\indexentryx{x}{1}", false},
        {"\\index{x}{1}", false},
        // The page: arabic, roman or a letter, in up to ten parts.
        {"\\indexentry{x}{}", false},
        {"\\indexentry{x}{abc}", true},
        {"\\indexentry{x}{a1}", true},
        {"\\indexentry{x}{Z}", true},
        {"\\indexentry{x}{ivx}", true},
        {"\\indexentry{x}{IV}", true},
        {"\\indexentry{x}{IIi}", false},
        {"\\indexentry{x}{iI}", false},
        {"\\indexentry{x}{x1}", false},
        {"\\indexentry{x}{cab}", false},
        {"\\indexentry{x}{IVa}", false},
        {"\\indexentry{x}{1a}", false},
        {"\\indexentry{x}{1@}", false},
        {"\\indexentry{x}{1.2}", false},
        {"\\indexentry{x}{007}", true},
        {"\\indexentry{x}{1-a}", true},
        {"\\indexentry{x}{ab-1}", true},
        {"\\indexentry{x}{2-1a}", false},
        {"\\indexentry{x}{1--2}", false},
        {"\\indexentry{x}{-1}", false},
        {"\\indexentry{x}{1-}", false},
        {"\\indexentry{x}{1-2-3-4-5-6-7-8-9-10}", true},
        {"\\indexentry{x}{1-2-3-4-5-6-7-8-9-10-11}", false},
        {"\\indexentry{x}{*}", false},
        {"\\indexentry{x}{{3}", false},
        {"\\indexentry{x}{\xD0\xB0}", false},
    };
    for (const auto& [line, taken] : lines) {
        const IndexReading reading = read_index(line + "\n", "t.idx", Style());
        EXPECT_EQ(reading.entries.size(), taken ? 1U : 0U) << line;
        // ASSERT ends this case when no rejection was made, so rejected[0] below is only read when
        // it exists.
        ASSERT_EQ(reading.rejected.size(), taken ? 0U : 1U) << line;
        if (!taken) {
            // rfind with position 0 only matches at the start, so this checks that the message
            // begins with the file and line prefix.
            EXPECT_EQ(reading.rejected[0].message().rfind("t.idx:1: ", 0), 0U) << reading.rejected[0].message();
        }
    }
}

// Each line is built from an argument and a page and its single entry compared in shown() form; a
// quote makes the next character plain, so "a\"@b" gives the key a@b with no separate text.
TEST(IndexReader, SplitsAsMakeindexShowsIt)
{
    const struct {
        std::string argument;
        std::string page;
        std::string entry;
    } cases[] = {
        {"alpha", "1", "alpha| 1"},
        {"a@{\\it a}!b!c@C|see{x}", "iv", "a@{\\it a}!b!c@C|see{x} iv"},
        {"a!b!", "1", "a!b| 1"},
        {"a@!b", "1", "a!b| 1"},
        {"a!b@", "1", "a!b| 1"},
        {"a!|b", "1", "a|b 1"},
        {"a\"|b|c", "1", "a|b|c 1"},
        {"a\"@b", "1", "a@b| 1"},
        {"a\"\"b", "1", "a\"b| 1"},
        {"a\"xb", "1", "axb| 1"},
        {"a\"\\b", "1", "a\\b| 1"},
        {"a@\"@b", "1", "a@@b| 1"},
        {"a\"}b", "1", "a}b| 1"},
        {"a\"{b", "1", "a{b| 1"},
        // The escape keeps a quote plain, and itself; nothing else.
        {"e\\\"x", "1", "e\\\"x| 1"},
        {"a\\\\\"b", "1", "a\\\\b| 1"},
        {"a\\@b", "1", "a\\@b| 1"},
        {"a\\!b", "1", "a\\!b| 1"},
        {"a\\|b", "1", "a\\|b 1"},
        {"a\\}b", "1", "a\\}b| 1"},
        {"a{b}c", "1", "a{b}c| 1"},
        {"{x}", "1", "{x}| 1"},
        {" a", "1", " a| 1"},
        {"a\tb", "1", "a\tb| 1"},
        {"a\rb", "1", "ab| 1"},
        {"a|b\"!c", "1", "a|b!c 1"},
        {"a|b\"\"", "1", "a|b\" 1"},
        {"a|(", "1", "a|( 1"},
        {"a|)", "5", "a|) 5"},
        {"a|(bold", "1", "a|(bold 1"},
        {"a|)bold", "1", "a|)bold 1"},
        {"a|()", "1", "a|() 1"},
        {"a|b(", "1", "a|b( 1"},
        {"x", " 4 ", "x| 4"},
    };
    for (const auto& c : cases) {
        const std::string line = "\\indexentry{" + c.argument + "}{" + c.page + "}\n";
        const IndexReading reading = read_index(line, "t.idx", Style());
        ASSERT_EQ(reading.entries.size(), 1U) << line;
        EXPECT_EQ(shown(reading.entries[0]), c.entry) << line;
    }
}

// Concatenates text the given number of times; used to build arguments of an exact length out of
// two-character units.
std::string repeated(std::string_view text, std::size_t times)
{
    std::string out;
    for (std::size_t i = 0; i < times; ++i) {
        out += text;
    }
    return out;
}

// ReadOptions{true} sets the first option, which, as the cases show, squeezes runs of blanks to
// one and drops them at the ends of each part.
TEST(IndexReader, CompressesBlanksAsMakeindexC)
{
    const struct {
        std::string argument;
        std::string entry;  // empty where refused
    } cases[] = {
        {" ", ""},
        {"  a   b  ", "a b| 1"},
        {"a\t\tb", "a b| 1"},
        {"a! b", "a!b| 1"},
        {"a!  ", "a| 1"},
        {"a@ ", "a| 1"},
        {"a @  x  y", "a@x y| 1"},
        {"a| b", "a|b 1"},
    };
    for (const auto& c : cases) {
        const std::string line = "\\indexentry{" + c.argument + "}{1}\n";
        const IndexReading reading = read_index(line, "t.idx", Style(), ReadOptions{true});
        // An empty expected string marks a refused line: " " squeezes to an empty key and is
        // refused, although "{ }" is taken when blanks are left as they are.
        ASSERT_EQ(reading.entries.size(), c.entry.empty() ? 0U : 1U) << line;
        if (!c.entry.empty()) {
            EXPECT_EQ(shown(reading.entries[0]), c.entry) << line;
        }
    }
}

// babel's German shorthands: "u, "s and the like sort as the letters
// they make, and are shown as written; " before the specials and anything
// else is makeindex's quote, and keeps its meaning.
TEST(IndexReader, ReadsBabelsShorthandsAsTheLettersTheyMake)
{
    ReadOptions shorthands;
    shorthands.letter_shorthands = true;
    Style plus_quote;
    // With makeindex's quote moved to '+', " acts only as a shorthand, and "+!" keeps the ! in the
    // key.
    plus_quote.quote = '+';
    Style quote_actual;
    // With " as the actual character and + as the quote, "a\"b" splits into key a and text b
    // rather than being read as a shorthand.
    quote_actual.actual = '"';
    quote_actual.quote = '+';
    const struct {
        std::string argument;
        std::string entry;
        // Each case carries its own options and style; {true, nullptr, true} sets the first and
        // third options, and its expected text shows blank squeezing and the shorthands applied
        // together.
        ReadOptions options;
        Style style;
    } cases[] = {
        {"M\"uller", "M\xC3\xBCller=M\"uller| 1", shorthands, {}},
        {"Stra\"se", "Stra\xC3\x9F" "e=Stra\"se| 1", shorthands, {}},
        {"\"Apfel!Gro\"s", "\xC3\x84pfel=\"Apfel!Gro\xC3\x9F=Gro\"s| 1", shorthands, {}},
        {"GRO\"SE \"Zo\"e \"i", "GROSSE SZo\xC3\xAB \xC3\xAF=GRO\"SE \"Zo\"e \"i| 1", shorthands, {}},
        {"a\"!b\"@c\"|d\"\"e\"-f", "a!b@c|d\"e-f| 1", shorthands, {}},
        // The text shown is the one written; the text sorted by, its letters.
        {"M\"uller@M\"uller", "M\xC3\xBCller@M\xC3\xBCller=M\"uller| 1", shorthands, {}},
        {"Muller@M\"uller|see{M\"uller}", "Muller@M\xC3\xBCller=M\"uller|see{M\"uller} 1", shorthands, {}},
        {"M\"uller@Mueller", "M\xC3\xBCller@Mueller| 1", shorthands, {}},
        // After the escape, " is LaTeX's umlaut.
        {"M\\\"uller", "M\\\"uller| 1", shorthands, {}},
        {"M\"uller", "Muller| 1", {}, {}},
        {"M\"uller+!", "M\xC3\xBCller!=M\"uller!| 1", shorthands, plus_quote},
        {"a\"b", "a@b| 1", shorthands, quote_actual},
        {" M\"uller   x ", "M\xC3\xBCller x=M\"uller x| 1", {true, nullptr, true}, {}},
    };
    for (const auto& c : cases) {
        const std::string line = "\\indexentry{" + c.argument + "}{1}\n";
        const IndexReading reading = read_index(line, "t.idx", c.style, c.options);
        ASSERT_EQ(reading.entries.size(), 1U) << line;
        EXPECT_EQ(shown(reading.entries[0]), c.entry) << line;
    }
}

// Probes the limits by length: 10239 characters of argument are taken and 10240 refused, whether
// or not they hold ! separators; 5120 pairs of \"a, 10240 characters, are refused too, so quotes
// count before they are removed.
TEST(IndexReader, RefusesWhatMakeindexCannotHold)
{
    const struct {
        std::string argument;
        std::string page;
        bool taken;
    } cases[] = {
        {std::string(10239, 'a'), "1", true},
        {std::string(10240, 'a'), "1", false},
        {"a!a!" + std::string(10236, 'b'), "1", false},
        // Quotes count, as they stand.
        {repeated("\"a", 5119), "1", true},
        {repeated("\"a", 5120), "1", false},
        {"b", std::string(98, '1'), true},
        {"b", " " + std::string(98, '1') + " ", true},
        {"b", std::string(99, '1'), false},
    };
    for (const auto& c : cases) {
        // No trailing newline here, so each argument is read as a last line without one.
        const IndexReading reading = read_index("\\indexentry{" + c.argument + "}{" + c.page + "}", "t.idx", Style());
        // The failure message gives both lengths, since the arguments are too long to print
        // usefully.
        EXPECT_EQ(reading.entries.size(), c.taken ? 1U : 0U) << c.argument.size() << " " << c.page.size();
    }
}

// An argument never runs on to the next line: each line stands alone.
TEST(IndexReader, NamesTheFileAndLineOfEach)
{
    const IndexReading reading = read_index(
        "\\indexentry{multi\nline}{3}\n\n  \n\\indexentry{b}{2}\r\n\\indexentry{c}{3}", "my doc.idx", Style());
    ASSERT_EQ(reading.rejected.size(), 2U);
    EXPECT_EQ(reading.rejected[0].line, 1U);
    EXPECT_EQ(reading.rejected[1].message().rfind("my doc.idx:2: ", 0), 0U);
    ASSERT_EQ(reading.entries.size(), 2U);
    EXPECT_EQ(reading.entries[0].file(), "my doc.idx");
    EXPECT_EQ(reading.entries[0].line, 5U);
    EXPECT_EQ(shown(reading.entries[0]), "b| 2");
    EXPECT_EQ(reading.entries[1].line, 6U);
}

TEST(IndexReader, PassesOverCommentLines)
{
    const IndexReading reading =
        read_index("% -*- coding: utf-8 -*-\n\\indexentry{a}{1}\n\t%\\indexentry{b}{2}\n%\n", "c.idx", Style());
    EXPECT_TRUE(reading.rejected.empty());
    ASSERT_EQ(reading.entries.size(), 1U);
    EXPECT_EQ(reading.entries[0].line, 2U);

    // A keyword of its own that begins with % is read as one.
    Style style;
    // The keyword is matched before the comment rule, so a line starting with "%entry" is still
    // read as an entry.
    style.keyword = "%entry";
    EXPECT_EQ(read_index("%entry{a}{1}\n", "c.idx", style).entries.size(), 1U);
}

// Which parts of each page are letters, as makeindex's own test cases
// have them: by page_precedence, else by the same part of the page before,
// else a roman number only if it is i. "!page": a line refused for its key.
TEST(IndexReader, ReadsALoneRomanDigitByThePagesBefore)
{
    // Each case reads all its pages as one input and collects the letters field of every taken
    // entry, so a refused line adds no element.
    const struct {
        std::string precedence;
        std::vector<std::string> pages;
        std::vector<LetterParts> letters;
    } cases[] = {
        {"rnaRA", {"a", "b", "c", "1", "C", "B", "C"}, {0, 0, 1, 0, 1, 0, 1}},
        {"rnaRA", {"iv", "v", "X", "i", "3", "I", "V"}, {0, 0, 1, 0, 0, 0, 0}},
        {"rnaRA", {"c-1", "i-iii", "d-IX", "d-X", "V-LIII"}, {1, 1, 1, 1, 1}},
        {"naA", {"c", "C", "i"}, {1, 1, 1}},
        {"rnR", {"a"}, {}},  // refused: no kind for it
        {"rnR", {"c", "C"}, {0, 0}},
        // A line refused, here for its key, is no page before.
        {"rnaRA", {"c", "!iv", "v"}, {1, 1}},
    };
    for (const auto& c : cases) {
        Style style;
        style.page_precedence = c.precedence;
        std::string idx;
        for (const std::string& page : c.pages) {
            // A page written with a leading ! gets the key !x, which the reader refuses like {!a}
            // in the first test, so that line gives no entry.
            idx += page[0] == '!' ? "\\indexentry{!x}{" + page.substr(1) + "}\n" : "\\indexentry{x}{" + page + "}\n";
        }
        std::vector<LetterParts> letters;
        for (const IndexEntry& entry : read_index(idx, "p.idx", style).entries) {
            letters.push_back(entry.letters);
        }
        // The failure message names the precedence and the last page to identify the case.
        EXPECT_EQ(letters, c.letters) << c.precedence << " " << c.pages.back();
    }
}

TEST(IndexReader, ReadsWithTheStylesCharacters)
{
    Style style;
    // The style text redefines the keyword, the actual, level, encap, quote and escape characters,
    // the argument brackets, the compositor, the range opener and the page precedence; the test
    // stops if it does not parse.
    ASSERT_TRUE(read_style("keyword \"\\\\glossaryentry\"\nactual '='\nlevel '>'\nencap '/'\n"
                           "quote '+'\nescape '~'\narg_open '['\narg_close ']'\npage_compositor \".\"\n"
                           "range_open '<'\npage_precedence \"nr\"\n",
                           style)
                    .ok());
    const IndexReading reading = read_index(
        "\\glossaryentry[a=A>b+>c/bold][1.2]\n\\glossaryentry[d!e@f|g\"h][iv.3]\n\\glossaryentry[k/<x][2]\n"
        "\\glossaryentry[m~+/n][2]\n\\indexentry{z}{1}\n\\glossaryentry[p][a]\n\\glossaryentry[q[r]s][1-2]\n",
        "c.idx", style);
    std::vector<std::string> entries;
    for (const IndexEntry& entry : reading.entries) {
        entries.push_back(shown(entry));
    }
    EXPECT_EQ(entries, (std::vector<std::string>{"a@A!b>c|bold 1.2", "d!e@f|g\"h| iv.3", "k|(x 2", "m~+|n 2"}));
    std::vector<std::size_t> rejected;
    for (const RejectedLine& line : reading.rejected) {
        rejected.push_back(line.line);
    }
    EXPECT_EQ(rejected, (std::vector<std::size_t>{5, 6, 7}));
}

}  // namespace
}  // namespace tavlon::engine
