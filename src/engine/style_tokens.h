// Reading a makeindex style file's settings: a word, then its value, a
// quoted string (which may span lines, with backslash escapes), a quoted
// character or a number; % starts a comment.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tavlon {

// A word (a key or a number), a "string" or a 'character' with its escapes
// undone, or a quote left open: that runs to the end of the file.
enum class StyleTokenKind { end, word, string, character, unclosed };

struct StyleToken {
    StyleTokenKind kind;
    std::string value;
    std::size_t line;  // where the token starts, from 1
};

// The tokens of a style file, one at a time.
class StyleTokens {
public:
    explicit StyleTokens(std::string_view style) : style_(style) {}

    [[nodiscard]] StyleToken next();
    // Passes over what is left of the line, as makeindex does after a fault.
    void skip_line();

private:
    void skip_blanks_and_comments();
    StyleToken quoted(char quote);
    void step();

    std::string_view style_;
    std::size_t at_ = 0;
    std::size_t line_ = 1;
};


}  // namespace tavlon
