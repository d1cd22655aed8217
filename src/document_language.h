// What the files LaTeX writes beside a document tell about it: the main
// language, from the .aux, and what the index of that language needs. The
// .aux is read as bytes; nothing here opens a file.
#pragma once

#include <string>
#include <string_view>

namespace tavlon {

// The main language's name as the .aux records it, or empty when none is
// recorded. babel writes \babel@aux{NAME}{} and polyglossia
// \selectlanguage *[OPTIONS]{NAME} each time the language is selected, the
// first at \begin{document} with the main language; so the first such line
// names it. A language switched in a float at the top of page 1, or by
// \selectlanguage in the preamble, comes first instead: the record cannot
// tell. Only the main .aux counts: \begin{document} writes there, while an
// \include'd file's .aux holds the switches made in that file.
// A polyglossia script option joins the name as babel's names have it:
// [script=Latin]{serbian} is "serbian-latin".
[[nodiscard]] std::string main_language(std::string_view aux);

// A Cyrillic language whose alphabetical order ICU knows.
struct Language {
    std::string_view name;             // babel's
    std::string_view icu_locale;       // as upmendex's icu_locale takes it
    std::string_view symbols_heading;  // "Symbols" in the language, UTF-8
    std::string_view numbers_heading;  // "Numbers" likewise
};

// The language by its babel or polyglossia name or alias, or its ICU code
// (for a user who names it by hand); case, and - against _, do not matter.
// "serbian" is Serbian Cyrillic, as polyglossia, babel's locale files and
// ICU have it. nullptr for any other language.
[[nodiscard]] const Language* find_language(std::string_view name);

}  // namespace tavlon
