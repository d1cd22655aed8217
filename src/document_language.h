// What the files LaTeX writes beside a document tell about it: the main
// language, from the .aux. It is read as bytes; nothing here opens a file.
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

}  // namespace tavlon
