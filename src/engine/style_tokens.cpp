/*
 * Splits a style file into tokens for read_style. next skips blanks and % comments, then returns a
 * quoted string or character, or a word that runs up to a blank, a quote or a %. So max72%x yields
 * the word max72.
 */
#include "style_tokens.h"

#include <cctype>

namespace tavlon {

namespace {

bool is_blank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

}  // namespace

// Lines are counted here, the one place the position moves.
void StyleTokens::step()
{
    // The word loop and skip_line move at_ directly. Words stop at blanks and skip_line stops
    // before the newline, so neither passes a '\n' and the count stays right.
    if (style_[at_] == '\n') {
        ++line_;
    }
    ++at_;
}

StyleToken StyleTokens::next()
{
    skip_blanks_and_comments();
    if (at_ >= style_.size()) {
        return {StyleTokenKind::end, {}, line_};
    }
    const char c = style_[at_];
    if (c == '"' || c == '\'') {
        return quoted(c);
    }
    const std::size_t start = at_;
    while (at_ < style_.size() && !is_blank(style_[at_]) && style_[at_] != '"' && style_[at_] != '\'' &&
           style_[at_] != '%') {
        ++at_;
    }
    return {StyleTokenKind::word, std::string(style_.substr(start, at_ - start)), line_};
}

void StyleTokens::skip_line()
{
    while (at_ < style_.size() && style_[at_] != '\n') {
        ++at_;
    }
}

void StyleTokens::skip_blanks_and_comments()
{
    while (at_ < style_.size()) {
        if (is_blank(style_[at_])) {
            step();
        } else if (style_[at_] == '%') {
            const std::size_t end = style_.find('\n', at_);
            // Stops on the newline itself, which the next round passes with step, counting the
            // line.
            at_ = end == std::string_view::npos ? style_.size() : end;
        } else {
            return;
        }
    }
}

StyleToken StyleTokens::quoted(char quote)
{
    // Taken before any step so that a string spanning lines reports the line of its opening quote.
    const std::size_t line = line_;
    const StyleTokenKind kind = quote == '"' ? StyleTokenKind::string : StyleTokenKind::character;
    std::string value;
    for (step(); at_ < style_.size(); step()) {
        char c = style_[at_];
        if (c == quote) {
            step();
            return {kind, value, line};
        }
        // A backslash takes the next byte: n and t become newline and tab, and any other byte
        // stands for itself. A backslash as the last byte is kept literally, and the token then
        // ends unclosed.
        if (c == '\\' && at_ + 1 < style_.size()) {
            step();
            c = style_[at_];
            c = c == 'n' ? '\n' : c == 't' ? '\t' : c;
        }
        value += c;
    }
    return {StyleTokenKind::unclosed, value, line};
}


}  // namespace tavlon
