// The main language and the input encoding, read from .aux and .log files
// cut from real runs of pdflatex, xelatex and lualatex (TeX Live 2022, babel
// 3.84, polyglossia 1.59); and the languages that tavlon can sort in.
#include "makeindex/document_language.h"

#include <string>
#include <string_view>
#include <utility>

#include <gtest/gtest.h>

#include "engine/utf8.h"

namespace tavlon {
namespace {

// One row of a table: what names the row in failure messages, text is the whole file handed to the
// function under test, and expected is its answer, where an empty expected means nothing should be
// found.
struct Case {
    const char* what;
    std::string_view text;
    std::string_view expected;
};

// The answer is the first language the .aux records, not the last: the first row switches
// ukrainian, english, ukrainian and expects ukrainian. Polyglossia's script=Latin and
// script=Cyrillic turn serbian into serbian-latin and serbian-cyrillic, other bracketed options
// (spelling, blackletter, variant) leave the bare name, and a name the lookup would not know, such
// as sr-Cyrl, still comes back as written.
const Case AUX_FILES[] = {
    {"babel, [english,ukrainian], switching in the text",
     R"aux(\relax 
\providecommand\babel@aux[2]{}
\@nameuse{bbl@beforestart}
\catcode `"\active 
\babel@aux{ukrainian}{}
\babel@aux{english}{}
\babel@aux{ukrainian}{}
\gdef \@abspage@last{1}
)aux",
     "ukrainian"},
    {"babel, [english,russian], a table of contents and otherlanguage",
     R"aux(\relax 
\providecommand\babel@aux[2]{}
\@nameuse{bbl@beforestart}
\catcode `"\active 
\babel@aux{russian}{}
\@writefile{toc}{\contentsline {section}{\numberline {1}\IeC {\CYRV }\IeC {\cyrv }\IeC {\cyre }\IeC {\cyrd }\IeC {\cyre }\IeC {\cyrn }\IeC {\cyri }\IeC {\cyre }}{1}{}\protected@file@percent }
\babel@aux{english}{}
)aux",
     "russian"},
    {"babel, \\include first: the chapter's own switch is in its .aux",
     R"aux(\relax 
\providecommand\babel@aux[2]{}
\@nameuse{bbl@beforestart}
\catcode `"\active 
\@input{ch1.aux}
\babel@aux{russian}{}
)aux",
     "russian"},
    {"babel, \\babelprovide[import,main]{kazakh}",
     "\\relax \n\\providecommand\\babel@aux[2]{}\n\\@nameuse{bbl@beforestart}\n"
     "\\babel@aux{kazakh}{}\n\\babel@aux{english}{}\n",
     "kazakh"},
    {"babel, select.write=omit: nothing recorded",
     R"aux(\relax 
\providecommand\babel@aux[2]{}
\@nameuse{bbl@beforestart}
\catcode `"\active 
\gdef \@abspage@last{1}
)aux",
     ""},
    {"no babel nor polyglossia", "\\relax \n\\gdef \\@abspage@last{1}\n", ""},
    {"polyglossia, ukrainian main, switching in the text",
     R"aux(\relax 
\catcode `"\active 
\xpglanginauxtrue 
\selectlanguage *{ukrainian}
\@writefile{toc}{\selectlanguage *{ukrainian}}
\xpglanginauxfalse 
\xpglanginauxtrue 
\selectlanguage *{english}
)aux",
     "ukrainian"},
    {"polyglossia, serbian in Latin script",
     R"aux(\relax 
\xpglanginauxtrue 
\selectlanguage *[script=Latin]{serbian}
\@writefile{toc}{\selectlanguage *[script=Latin]{serbian}}
)aux",
     "serbian-latin"},
    {"polyglossia, serbianc", "\\relax \n\\xpglanginauxtrue \n\\selectlanguage *[script=Cyrillic]{serbian}\n",
     "serbian-cyrillic"},
    {"polyglossia, be-tarask", "\\relax \n\\xpglanginauxtrue \n\\selectlanguage *[spelling=classic]{belarusian}\n",
     "belarusian"},
    {"polyglossia, German in Fraktur", "\\relax \n\\selectlanguage *[script=blackletter]{german}\n", "german"},
    {"polyglossia, nynorsk", "\\relax \n\\selectlanguage *[variant=nynorsk]{norwegian}\n", "norwegian"},
    {"polyglossia, sr-Cyrl as named", "\\relax \n\\xpglanginauxtrue \n\\selectlanguage *{sr-Cyrl}\n", "sr-Cyrl"},
};

// Only the text is passed, so an \@input of a chapter's .aux is not followed; the answer must come
// from this file's own lines.
TEST(DocumentLanguage, MainLanguageIsTheFirstRecorded)
{
    for (const Case& aux : AUX_FILES) {
        EXPECT_EQ(main_language(aux.text), aux.expected) << aux.what;
    }
}

// A name maps to the ICU locale of the language find_language returns. Both sr-Cyrl and sr_Cyrl
// find Serbian, and "RU" finds Russian. Near misses such as "russia" and "russianx" find nothing,
// so names are not matched by prefix, and a locale with an @ keyword is refused as a whole.
const struct {
    std::string_view name;
    std::string_view icu_locale;  // empty: not a language found
} NAMES[] = {
    {"russian", "ru"},
    {"RU", "ru"},
    {"ukrainian", "uk"},
    {"uk", "uk"},
    {"belarusian", "be"},
    {"be-tarask", "be"},
    {"bulgarian", "bg"},
    {"bg", "bg"},
    {"serbianc", "sr"},
    {"serbian", "sr"},
    {"serbian-cyrillic", "sr"},
    {"serbian-cyrl-me", "sr"},
    {"sr-Cyrl", "sr"},
    {"sr_Cyrl", "sr"},
    {"macedonian", "mk"},
    {"bosnian-cyrillic", "bs_Cyrl"},
    {"bs-Cyrl", "bs_Cyrl"},
    {"kazakh", "kk"},
    {"kyrgyz", "ky"},
    {"ky", "ky"},
    {"mongolian", "mn"},
    {"english", "en"},
    {"american", "en_US"},
    {"serbian-latin", "sr_Latn"},
    {"sr-Latn", "sr_Latn"},
    {"bosnian", "bs"},
    // babel's .ldf names, and the languages their files load
    {"ngerman", "de"},
    {"german", "de"},
    {"ngermanb", "de"},
    {"naustrian", "de_AT"},
    {"swissgerman", "de"},  // German of Switzerland; babel's locale files give the name to Alemannic
    {"magyar", "hu"},
    {"norsk", "no"},
    {"nynorsk", "no"},
    {"brazil", "pt"},
    {"portuges", "pt"},
    {"francais", "fr"},
    {"acadian", "fr"},
    {"polish", "pl"},
    {"ukraineb", "uk"},
    // polyglossia's, and ICU's locales
    {"norwegian", "no"},
    {"greek", "el"},
    {"sv", "sv"},
    {"de_LU", "de"},
    {"es-MX", "es"},
    {"friulan", "fur"},  // a locale of ICU's, with the root order
    {"tatar", ""},       // Cyrillic, no order: see is_cyrillic_without_order
    {"latin", ""},       // ICU knows no locale for it
    {"klingon", ""},
    {"russia", ""},
    {"russianx", ""},
    {"de@collation=phonebook", ""},
    {"", ""},
};

TEST(DocumentLanguage, FindsLanguagesByAnyName)
{
    for (const auto& row : NAMES) {
        // find_language gives a pointer or nullptr; mapping nullptr to "" lets the table's empty
        // locale stand for "none found" in a single comparison.
        const Language* language = find_language(row.name);
        EXPECT_EQ(language == nullptr ? "" : language->icu_locale, row.icu_locale) << row.name;
    }
}

// Each name counted as Cyrillic without an order is also refused by find_language, so these two
// calls split the refused names into such Cyrillic languages and all others; "TT" shows that a
// code in capitals counts too.
TEST(DocumentLanguage, TellsCyrillicLanguagesWithoutAnOrder)
{
    for (const std::string_view name : {"tatar", "TT", "tajik", "chuvash", "ossetic", "churchslavonic", "bashkir"}) {
        EXPECT_TRUE(is_cyrillic_without_order(name)) << name;
        EXPECT_EQ(find_language(name), nullptr) << name;
    }
    // A known language, a non-Cyrillic one without a locale (latin), an unknown name and the empty
    // name all give false.
    for (const std::string_view name : {"russian", "english", "latin", "klingon", ""}) {
        EXPECT_FALSE(is_cyrillic_without_order(name)) << name;
    }
}

// babel's shorthands of " and a letter: the German family, Dutch ("e),
// Swedish; not French, nor Polish, whose shorthands make no letter.
TEST(DocumentLanguage, KnowsWhereBabelMakesLettersOfQuotes)
{
    // "de" is false while "german" is true: the shorthands belong to babel's language names, so
    // the two names find different Language entries even though both sort as de.
    const std::pair<std::string_view, bool> names[] = {
        {"german", true},       {"ngerman", true}, {"austrian", true}, {"naustrian", true}, {"swissgerman", true},
        {"nswissgerman", true}, {"dutch", true},   {"swedish", true},  {"french", false},   {"polish", false},
        {"english", false},     {"de", false},
    };
    for (const auto& [name, shorthands] : names) {
        const Language* language = find_language(name);
        // ASSERT rather than EXPECT, since the next line dereferences the pointer.
        ASSERT_NE(language, nullptr) << name;
        EXPECT_EQ(language->letter_shorthands, shorthands) << name;
    }
}

// The code points of UTF-8 text; empty when it is not UTF-8.
std::u32string code_points(std::string_view text)
{
    // Built one code point at a time from the front of the view.
    std::u32string points;
    while (!text.empty()) {
        const auto [code, length] = engine::first_code_point(text);
        // U+FFFD or a zero length both count as text that is not UTF-8, so a heading holding a
        // literal U+FFFD is refused as well; the empty result then trips the size check in the
        // test.
        if (code == 0xFFFD || length == 0) {
            return {};
        }
        points += code;
        text.remove_prefix(length);
    }
    return points;
}

// Whether c is a letter of script's blocks, so that a look-alike from
// another script (Cyrillic С, Latin o) typed into a heading shows.
bool of_script(char32_t c, std::string_view script)
{
    // Cyrillic is U+0400 to U+052F, Greek U+0370 to U+03FF, Latin the ASCII letters plus U+00C0 to
    // U+024F; any other script name gives false, so a language written in a fourth script could
    // not pass the heading test.
    if (script == "Cyrl") {
        return c >= 0x400 && c <= 0x52F;
    }
    if (script == "Grek") {
        return c >= 0x370 && c <= 0x3FF;
    }
    return script == "Latn" && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 0xC0 && c <= 0x24F));
}

// Small Cyrillic letters: а-я, ѐ-џ, and the odd half of the pairs from Ѡ on
// (Ң ң, Ү ү, Ө ө, ...).
bool small_cyrillic(char32_t c)
{
    // From U+0460 each capital sits at an even code point and its small letter at the next odd
    // one, e.g. Ң U+04A2 and ң U+04A3, so c % 2 == 1 picks the small half; above U+04BF nothing
    // counts as small.
    return (c >= 0x430 && c <= 0x45F) || (c >= 0x460 && c <= 0x4BF && c % 2 == 1);
}

// The languages with words of their own, each by one name.
constexpr std::string_view WITH_WORDS[] = {
    "afrikaans", "belarusian", "bulgarian", "bosnian-cyrillic", "bosnian", "catalan", "czech", "welsh",
    "danish", "ngerman", "greek", "esperanto", "spanish", "estonian", "basque", "finnish", "french", "irish",
    "galician", "croatian", "magyar", "indonesian", "icelandic", "italian", "kazakh", "kyrgyz", "lithuanian",
    "latvian", "macedonian", "mongolian", "malay", "norsk", "dutch", "nynorsk", "polish", "portuguese",
    "romanian", "russian", "slovak", "slovenian", "albanian", "serbian", "serbian-latin", "swedish", "turkish",
    "ukrainian",
};

TEST(DocumentLanguage, HeadingsAreWordsOfTheLanguagesScript)
{
    // WITH_WORDS gives each language under one name only, so every heading is checked once.
    for (const std::string_view name : WITH_WORDS) {
        const Language* language = find_language(name);
        ASSERT_NE(language, nullptr) << name;
        // The stored name must find the very same entry again, so the name a language reports is
        // always one the lookup accepts.
        EXPECT_EQ(find_language(language->name), language) << name;
        // "Symbols" is the English default that english and friulan keep below; a language listed
        // here must have its own word.
        EXPECT_NE(language->symbols_heading, "Symbols") << name;
        for (const std::string_view heading : {language->symbols_heading, language->numbers_heading}) {
            const std::u32string points = code_points(heading);
            // At least two code points: this also catches a heading that is not UTF-8, for which
            // code_points returns empty, and keeps points[0] below in range.
            ASSERT_GE(points.size(), 2U) << name << " " << heading;
            for (const char32_t c : points) {
                // Every code point must be of the language's script, so a Latin look-alike typed
                // into a Cyrillic heading fails here.
                EXPECT_TRUE(of_script(c, language->script)) << name << " " << heading;
            }
            if (language->script == "Cyrl") {
                // Only А to Я of the basic range may begin a Cyrillic heading: Ё (U+0401) or a
                // capital from the supplement at the start would fail.
                EXPECT_TRUE(points[0] >= 0x410 && points[0] <= 0x42F) << name << " " << heading;
                for (std::size_t i = 1; i < points.size(); ++i) {
                    EXPECT_TRUE(small_cyrillic(points[i])) << name << " " << heading;
                }
            }
        }
    }
    // Languages without words of their own keep the English headings.
    for (const std::string_view name : {"english", "friulan"}) {
        EXPECT_EQ(find_language(name)->symbols_heading, "Symbols") << name;
        EXPECT_EQ(find_language(name)->numbers_heading, "Numbers") << name;
    }
}

// Where the .aux records no language: the last "Language:" line, from
// pdflatex logs of babel 3.84.
TEST(DocumentLanguage, LoggedLanguageIsTheLastLoaded)
{
    // The rows show that logged_language takes the name from the last "Language:" line:
    // [magyar,english] gives english. A line broken at TeX's width later on, as in
    // "orthogra\nphy", does not disturb the name near its start, and ngerman, which loads
    // ngermanb, answers ngermanb.
    const Case logs[] = {
        {"[magyar]",
         "(/usr/share/texlive/texmf-dist/tex/generic/babel-hungarian/magyar.ldf\n"
         "Language: magyar 2019/01/14 v1.5c Magyar (Hungarian) support for babel\n\\magyar@sepskip=\\skip49\n",
         "magyar"},
        {"[english,magyar]",
         "Language: english 2017/06/06 v3.3r English support from the babel system\n"
         "(/usr/share/texlive/texmf-dist/tex/generic/babel-hungarian/magyar.ldf\n"
         "Language: magyar 2019/01/14 v1.5c Magyar (Hungarian) support for babel\n",
         "magyar"},
        {"[magyar,english]",
         "Language: magyar 2019/01/14 v1.5c Magyar (Hungarian) support for babel\n"
         "Language: english 2017/06/06 v3.3r English support from the babel system\n",
         "english"},
        {"[ngerman], which loads ngermanb",
         "Language: ngerman 2021/02/27 v2.13 German support for babel (post-1996 orthogra\nphy)\n"
         "(/usr/share/texlive/texmf-dist/tex/generic/babel-german/ngermanb.ldf\n"
         "Language: ngermanb 2021/02/27 v2.13 German support for babel (post-1996 orthogr\naphy)\n",
         "ngermanb"},
        {"no babel", "Package: inputenc 2021/02/14 v1.3d Input encoding file\n", ""},
        {"", "", ""},
    };
    for (const Case& log : logs) {
        EXPECT_EQ(logged_language(log.text), log.expected) << log.what;
    }
}

// input_encoding answers with the last input encoding file the log shows as read: a later
// latin1.def replaces koi8-r, while a later utf8.def gives "", since UTF-8 is no code page. Font
// encoding files (t2aenc.def, lgrenc.def) and the backend's .def do not count, inputenc with utf8
// reads no .def and so gives "", and a path TeX broke inside the file name still yields cp1251.
const Case LOG_FILES[] = {
    {"[cp1251]",
     R"log((/usr/share/texlive/texmf-dist/tex/latex/base/inputenc.sty
Package: inputenc 2021/02/14 v1.3d Input encoding file
\inpenc@prehook=\toks16
\inpenc@posthook=\toks17

(/usr/share/texlive/texmf-dist/tex/latex/cyrillic/cp1251.def
File: cp1251.def 2022/06/11 v1.0e Input encoding file
))
(/usr/share/texlive/texmf-dist/tex/generic/babel/babel.sty
Package: babel 2022/12/26 3.84 The Babel package
)log",
     "cp1251"},
    {"[koi8-u], then a font encoding and the backend",
     R"log((/usr/share/texlive/texmf-dist/tex/latex/cyrillic/koi8-u.def
File: koi8-u.def 2022/06/11 v1.0e Input encoding file
))
(/usr/share/texlive/texmf-dist/tex/latex/cyrillic/t2aenc.def
File: t2aenc.def 2022/06/11 v1.0j Cyrillic encoding definition file
(/usr/share/texlive/texmf-dist/tex/latex/l3backend/l3backend-pdftex.def
File: l3backend-pdftex.def 2023-01-16 L3 backend support: PDF output (pdfTeX)
)log",
     "koi8-u"},
    {"[koi8-r,cp1251]: the last option is in force",
     R"log((/usr/share/texlive/texmf-dist/tex/latex/cyrillic/koi8-r.def
File: koi8-r.def 2022/06/11 v1.0e Input encoding file
)
(/usr/share/texlive/texmf-dist/tex/latex/cyrillic/cp1251.def
File: cp1251.def 2022/06/11 v1.0e Input encoding file
))
)log",
     "cp1251"},
    {"[cp1251], then \\inputencoding{utf8} in the text",
     R"log((/usr/share/texlive/texmf-dist/tex/latex/cyrillic/cp1251.def
File: cp1251.def 2022/06/11 v1.0e Input encoding file
))
LaTeX Info: Redefining \th on input line 5.
(/usr/share/texlive/texmf-dist/tex/latex/base/utf8.def
File: utf8.def 2022/06/07 v1.3c UTF-8 support
) [1
)log",
     ""},
    {"[koi8-r], then \\inputencoding{latin1} in the text",
     R"log(File: koi8-r.def 2022/06/11 v1.0e Input encoding file
))
(/usr/share/texlive/texmf-dist/tex/latex/base/latin1.def
File: latin1.def 2021/02/14 v1.3d Input encoding file
) [1
)log",
     "latin1"},
    {"[latin2,utf8]: UTF-8 is no code page",
     "File: latin2.def 2021/02/14 v1.3d Input encoding file\nFile: utf8.def 2022/06/07 v1.3c UTF-8 support\n", ""},
    {"[iso-8859-7] from the Greek bundle, then LGR",
     "File: iso-8859-7.def 2019/01/08 v1.7 Greek input encoding file\nFile: lgrenc.def 2022/06/14 2.1 LGR Greek "
     "font encoding definitions\n",
     "iso-8859-7"},
    {"[utf8], then \\inputencoding{maccyr} in the text",
     "(/usr/share/texlive/texmf-dist/tex/latex/cyrillic/maccyr.def\nFile: maccyr.def 2022/06/11 v1.0e Input "
     "encoding file\n",
     "maccyr"},
    {"[utf8], which the kernel has already: no file read",
     R"log((/usr/share/texlive/texmf-dist/tex/latex/base/inputenc.sty
Package: inputenc 2021/02/14 v1.3d Input encoding file
\inpenc@prehook=\toks16
\inpenc@posthook=\toks17
)
(/usr/share/texlive/texmf-dist/tex/generic/babel/babel.sty
)log",
     ""},
    {"[cp1251] from a folder so deep that TeX breaks the path inside the name",
     R"log(\inpenc@posthook=\toks17

(/tmp/olga/texmf/tex/latex/kept-from-the-old-machine/cyrillic-bundle-2022/cp125
1.def
File: cp1251.def 2022/06/11 v1.0e Input encoding file
)) (/usr/share/texlive/texmf-dist/tex/generic/babel/babel.sty
)log",
     "cp1251"},
};

TEST(DocumentLanguage, InputEncodingIsTheLastOneRead)
{
    // what labels the row that failed.
    for (const Case& log : LOG_FILES) {
        EXPECT_EQ(input_encoding(log.text), log.expected) << log.what;
    }
}

// The last page as makeindex -p reads it from the log: the nearest "[N" to
// the end, blanks allowed before the digits.
TEST(DocumentLog, ShowsTheLastPageAsMakeindexReadsIt)
{
    // The last "[N" wins: [x] and [-5] are passed over as no digit follows, "[3.4]" gives 3 as the
    // digits stop at the dot, an unclosed "[5" still counts, a blank may come before the digits
    // but a line end may not, and twenty nines come back capped at 1000000000. No page at all
    // gives -1.
    const std::pair<std::string_view, long> logs[] = {
        {"[1] [2]\n[3] [4]\n", 4},
        {"[1] [2] [3] Output written on doc.pdf (3 pages, 1 bytes).\n", 3},
        {"[7{/usr/share/texmf/fonts/map/pdftex/updmap/pdftex.map}]\n", 7},
        {"[12] text [x] [-5]\n", 12},
        {"[1] [2] [3.4]\n", 3},
        {"[ 6]\n", 6},
        {"[4]\n[5\n", 5},
        {"[0]\n", 0},
        {"[99999999999999999999]", 1000000000},
        {"no pages\n", -1},
        {"[\n6]", -1},
        {"", -1},
    };
    for (const auto& [log, page] : logs) {
        EXPECT_EQ(last_page(log), page) << log;
    }
}

// As pdflatex logs its shell escape: restricted, full, refused, and broken
// at 79 characters.
TEST(DocumentLog, ShowsWhetherLaTeXRanMakeindexItself)
{
    // True where a runsystem line for makeindex reads executed, with or without "safely
    // (allowed)", even when the word is broken across lines as "exec\nuted". A disabled makeindex
    // beside another command that was executed gives false, and a disabled run followed by an
    // executed one gives true.
    const std::pair<std::string_view, bool> logs[] = {
        {"runsystem(makeindex book.idx)...executed safely (allowed).\n", true},
        {"runsystem(makeindex book.idx)...executed.\n", true},
        {"\\openout3 = `x'.\nrunsystem(makeindex -s \"doc.ist\" -t \"doc.glg\" -o \"doc.gls\" \"doc.glo\")...exec\n"
         "uted safely (allowed).\n",
         true},
        {"runsystem(makeindex book.idx)...disabled (restricted).\n", false},
        {"runsystem(makeindex book.idx)...disabled.\nrunsystem(repstopdf fig.eps)...executed safely (allowed).\n",
         false},
        {"runsystem(repstopdf fig.eps)...executed safely (allowed).\n", false},
        {"runsystem(makeindex a.idx)...disabled.\nrunsystem(makeindex b.idx)...executed.\n", true},
        {"", false},
    };
    for (const auto& [log, ran] : logs) {
        EXPECT_EQ(latex_ran_makeindex(log), ran) << log;
    }
}

TEST(DocumentLanguage, TellsCyrillicLettersInUtf8)
{
    // A letter counts when UTF-8 decodes to U+0400 through U+052F; both ends are tested, Armenian
    // just past the end is not, and neither Latin letters with accents nor a lead byte cut off by
    // the text's end count.
    const std::pair<std::string_view, bool> texts[] = {
        {"\\indexentry{ёлка}{1}", true},  // U+0451
        {"\\indexentry{Ѐ}{1}", true},     // U+0400, the first
        {"\\indexentry{ԯ}{1}", true},     // U+052F, the last
        {"\\indexentry{ԱբԳ}{1}", false},  // Armenian, from U+0531: D4 B1
        {"\\indexentry{Zebra, Müller, ß}{1}", false},
        {"\\indexentry{\xD0}", false},  // a lead byte cut off
        {"", false},
    };
    for (const auto& [text, cyrillic] : texts) {
        EXPECT_EQ(has_cyrillic_letter(text), cyrillic) << text;
    }
}

}  // namespace
}  // namespace tavlon
