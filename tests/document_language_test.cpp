// The main language, read from .aux files cut from real runs of pdflatex,
// xelatex and lualatex (TeX Live 2022, babel 3.84, polyglossia 1.59).
#include "document_language.h"

#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace tavlon {
namespace {

// One .aux file's text, a label printed when the case fails, and the language expected, which is
// empty when none should be found.
struct Case {
    const char* what;
    std::string_view text;
    std::string_view expected;
};

// The first recorded switch wins, whatever follows it: later switches, table-of-contents lines, or
// a chapter's .aux brought in by \@input, which is not followed, so the switch after it decides.
// An .aux with no switch gives "". Under polyglossia, a script option turns serbian into
// serbian-latin or serbian-cyrillic, a spelling option is dropped, and a name such as sr-Cyrl is
// given back as written.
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
    {"polyglossia, sr-Cyrl as named", "\\relax \n\\xpglanginauxtrue \n\\selectlanguage *{sr-Cyrl}\n", "sr-Cyrl"},
};

// EXPECT_EQ rather than ASSERT_EQ, so every failing case is reported in one run.
TEST(DocumentLanguage, MainLanguageIsTheFirstRecorded)
{
    for (const Case& aux : AUX_FILES) {
        EXPECT_EQ(main_language(aux.text), aux.expected) << aux.what;
    }
}

}  // namespace
}  // namespace tavlon
