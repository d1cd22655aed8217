// What the files LaTeX writes beside a document tell about it: the main
// language, from the .aux or else the .log, and the 8-bit input encoding
// and the last page, from the .log. Both are read as bytes; nothing here opens a file.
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
// [script=Latin]{serbian} is "serbian-latin"; [script=blackletter]{german},
// Fraktur, is "german".
[[nodiscard]] std::string main_language(std::string_view aux);

// A language as babel, polyglossia or ICU names it, with the order and
// headings its index is sorted with.
struct Language {
    std::string_view name;             // the name it was found by, lower case, - for _
    std::string_view icu_locale;       // as a style's icu_locale takes it
    std::string_view script;           // ISO 15924: "Latn", "Cyrl", "Grek", ...
    std::string_view symbols_heading;  // "Symbols" in the language, UTF-8; makeindex's where we know no word
    std::string_view numbers_heading;  // "Numbers" likewise
    bool letter_shorthands = false;    // babel makes " and a letter its shorthands ("a is ä in German)
};

// The language by any babel or polyglossia name or alias, or an ICU locale
// (for a user who names it by hand); case, and - against _, do not matter.
// "serbian" is Serbian Cyrillic, as babel's locale files and ICU have it.
// nullptr for a name none of them knows, and for a Cyrillic language that
// ICU has no order for.
[[nodiscard]] const Language* find_language(std::string_view name);

// Whether name (babel's, polyglossia's or ICU's) is a language written in
// Cyrillic that ICU has no order for, such as Tatar: sorted as Russian.
[[nodiscard]] bool is_cyrillic_without_order(std::string_view name);

// The main language as the LaTeX log names it, for a document whose .aux
// records none (babel's magyar writes no \babel@aux), or empty. Each babel
// .ldf logs "Language: NAME date version" as it is loaded, in the order of
// babel's options, and the last option is the main language: so the last
// such line names it. A language file that loads another (ngerman loads
// ngermanb) logs both, two names of one language.
[[nodiscard]] std::string logged_language(std::string_view log);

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
