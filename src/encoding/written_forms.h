// A document's letters as its index writes them, to UTF-8 for the engine
// and back, each character in the very form the document wrote it. LaTeX
// writes one letter in several forms ("\"u", "\IeC {\"u}", a latin1 byte,
// "\"{u}" as a user types it), so the way back follows a record of the form
// each character came in, kept as the index is read.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "encoding/code_point_table.h"
#include "encoding/codepages.h"

namespace tavlon {

// The form each character from U+0080 to U+FFFF came in, the first one seen.
class WrittenForms {
public:
    // Keeps the first form of each character. Inline, as it is asked of
    // every letter read, and but a few are new.
    void note(char32_t code, std::string_view form)
    {
        if (place_.at(code) == 0) {
            note_first(code, form);
        }
    }
    // Empty where none was noted.
    [[nodiscard]] std::string_view form_of(char32_t code) const;
    // Whether any character came as an escape: else every noted form is the
    // character's own UTF-8, and the way back may leave UTF-8 as it is.
    [[nodiscard]] bool has_escapes() const { return has_escapes_; }

private:
    void note_first(char32_t code, std::string_view form);

    bool has_escapes_ = false;
    CodePointTable<std::uint32_t> place_;  // offset << 8 | length, 0 for none
    std::string forms_;
};

// How to read an index's letters.
struct LetterReading {
    const Codepage* page = nullptr;  // the document's 8-bit bytes; null: UTF-8
    bool bare_accents = true;        // "\"u", "\k a" as well as "\IeC {...}"
};

// text in UTF-8: every escape of escaped_characters.h and letter_escapes.h,
// inside "\IeC {...}" or, with bare_accents, as a bare accent on its
// letter; the page's bytes; UTF-8 as it is. A bare command of a letter
// ("\ss{}", "\o", "\AE ") is kept as written, as makeindex sorts it: LaTeX
// writes those only inside \IeC, and a user's own spelling does not say
// where it ends. Text must be UTF-8 where page is null. Each character's
// form is noted in forms.
[[nodiscard]] std::string read_letters(std::string_view text, const LetterReading& reading, WrittenForms& forms);

// The same, appended to out: text may come a piece of whole lines at a
// time, as no escape reaches past its line. False where text held a byte
// that is neither UTF-8 nor the page's, kept as it is.
[[nodiscard]] bool append_letters(std::string_view text, const LetterReading& reading, WrittenForms& forms, std::string& out);

// The way back: each character as the page has it, else as forms noted it,
// else, with escape_others, as "\IeC {...}", which LaTeX reads in any input
// encoding; else as it is.
[[nodiscard]] std::string write_letters(std::string_view utf8, const Codepage* page, bool escape_others,
                                        const WrittenForms& forms);

// The same, appended to out, for utf8 a piece of whole characters at a time.
void append_written(std::string_view utf8, const Codepage* page, bool escape_others, const WrittenForms& forms,
                    std::string& out);

// The escape of a character in the tables, "\IeC {\L }", or empty.
[[nodiscard]] std::string escape_of(char32_t code);

}  // namespace tavlon
