// The escapes in which LaTeX writes the letters and signs of its Latin and
// Greek font encodings into an index ("\"u", "\IeC {\L }", "\IeC {\textalpha
// }", "\ensuregreek {\acctonos \textalpha }"), as tools/make_codepages.py
// reads them from LaTeX's own files: the one table of them. The Cyrillic
// escapes, and ß and the signs LaTeX writes beside them, are those of
// escaped_characters.h, which this table leaves out.
#pragma once

#include <cstddef>
#include <iterator>

namespace tavlon {

// An escape as TeX writes it, with a blank after each control word (the
// inside of "\IeC {...}", or the whole of a bare accent), and the character.
struct LetterEscape {
    const char* form;
    char32_t code_point;
};

// A character's first row is the form it is written back in where the
// document wrote it in none: as its 8-bit input encodings declare it.
inline constexpr LetterEscape LETTER_ESCAPES[] = {
#include "encoding/letter_escapes.inc"
};
inline constexpr std::size_t LETTER_ESCAPE_COUNT = std::size(LETTER_ESCAPES);

}  // namespace tavlon
