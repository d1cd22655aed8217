// What the files LaTeX writes beside a document tell about it: the main
// language, from the .aux, and the 8-bit input encoding and the
// last page, from the .log. Both are read as bytes; nothing here opens a file.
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
    std::string_view icu_locale;       // as a style's icu_locale takes it
    std::string_view symbols_heading;  // "Symbols" in the language, UTF-8
    std::string_view numbers_heading;  // "Numbers" likewise
};

// The language by its babel or polyglossia name or alias, or its ICU code
// (for a user who names it by hand); case, and - against _, do not matter.
// "serbian" is Serbian Cyrillic, as polyglossia, babel's locale files and
// ICU have it. nullptr for any other language.
[[nodiscard]] const Language* find_language(std::string_view name);

// Whether name (babel's or polyglossia's) is a language written in
// Cyrillic that ICU has no order for, such as Tatar: sorted as Russian.
[[nodiscard]] bool is_cyrillic_without_order(std::string_view name);

// Whether UTF-8 text holds a letter of the Cyrillic blocks (U+0400 to
// U+052F), which decides the order of an index whose document records no
// language.
[[nodiscard]] bool has_cyrillic_letter(std::string_view utf8);

// The 8-bit input encoding in force at the end of the document, as inputenc
// names it ("latin1", "cp1250", "iso-8859-7", "cp1251", "koi8-r", ...: any
// with a code page), or empty for UTF-8, another encoding or none. inputenc reads NAME.def each time it switches, and each
// read logs "File: NAME.def ..." on a line of its own: the last such line of
// an input encoding tells. That is the one \usepackage[koi8-r,cp1251]{inputenc}
// leaves in force (the last), and the one \printindex at the end reads the
// index in. A switch undone by the end of a group is not seen. The file's
// path is not read: TeX breaks long log lines, and a path in a deep folder
// may break inside the name.
[[nodiscard]] std::string input_encoding(std::string_view log);

// Whether LaTeX ran makeindex itself through its shell escape (imakeidx,
// glossaries' automake), as its log shows: "runsystem(makeindex
// doc.idx)...executed" (and "safely (allowed)" under the restricted shell
// escape), which a "...disabled" run is not. Its next run would write
// makeindex's order over ours. TeX breaks log lines at 79 characters, so
// the outcome is read with the breaks taken out.
[[nodiscard]] bool latex_ran_makeindex(std::string_view log);

// The number of the last page TeX shipped out, as its log shows it: "[N"
// nearest the end, where TeX opens a page's report ("[12{pdftex.map}]"),
// blanks allowed before the digits, as makeindex -p reads it; -1 where the
// log shows none.
[[nodiscard]] long last_page(std::string_view log);

}  // namespace tavlon
