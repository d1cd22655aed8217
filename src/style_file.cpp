/*
 * Finds the text a makeindex style gives a key by cutting the style into tokens and keeping the
 * last quoted text that comes straight after that key word. StyleTokens moves a cursor over a view
 * of the style. It skips blanks and %-comments and yields either a word, which runs up to a blank,
 * quote or %, or a quoted text with its escapes undone. style_setting pulls tokens until the end
 * token, so the style must outlive the tokenizer.
 */
#include "style_file.h"

#include <cctype>

namespace tavlon {

namespace {

enum class TokenKind { end, word, text };

struct Token {
    TokenKind kind;
    std::string value;  // a word as it stands; a string's or character's text
};

class StyleTokens {
public:
    explicit StyleTokens(std::string_view style) : style_(style) {}

    Token next()
    {
        skip_blanks_and_comments();
        if (at_ >= style_.size()) {
            return {TokenKind::end, {}};
        }
        const char c = style_[at_];
        // A quote opens a text even where it touches a word: the word loop stops at quotes, so
        // key"x" gives the word key, then the text x.
        if (c == '"' || c == '\'') {
            return quoted(c);
        }
        const std::size_t start = at_;
        while (at_ < style_.size() && !is_blank(style_[at_]) && style_[at_] != '"' && style_[at_] != '\'' &&
               style_[at_] != '%') {
            ++at_;
        }
        return {TokenKind::word, std::string(style_.substr(start, at_ - start))};
    }

private:
    static bool is_blank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

    void skip_blanks_and_comments()
    {
        while (at_ < style_.size()) {
            if (is_blank(style_[at_])) {
                ++at_;
            } else if (style_[at_] == '%') {
                const std::size_t end = style_.find('\n', at_);
                // The newline is left to be skipped as a blank; without one the comment runs to
                // the end of the style.
                at_ = end == std::string_view::npos ? style_.size() : end;
            } else {
                return;
            }
        }
    }

    // An unclosed quote runs to the end and sets nothing.
    Token quoted(char quote)
    {
        std::string value;
        for (++at_; at_ < style_.size(); ++at_) {
            char c = style_[at_];
            if (c == quote) {
                ++at_;
                return {TokenKind::text, value};
            }
            // A backslash as the last byte is kept as it is; any other escaped byte but n and t
            // stands for itself, so a quote escaped with a backslash does not close the text.
            if (c == '\\' && at_ + 1 < style_.size()) {
                c = style_[++at_];
                c = c == 'n' ? '\n' : c == 't' ? '\t' : c;
            }
            value += c;
        }
        return {TokenKind::end, {}};
    }

    std::string_view style_;
    std::size_t at_ = 0;
};

}  // namespace

std::optional<std::string> style_setting(std::string_view style, std::string_view key)
{
    std::optional<std::string> found;
    StyleTokens tokens(style);
    bool after_key = false;
    for (Token token = tokens.next(); token.kind != TokenKind::end; token = tokens.next()) {
        if (after_key && token.kind == TokenKind::text) {
            found = token.value;
        }
        // Recomputed from every token, so a text counts only when the token just before it is the
        // key word: preamble x "A" sets nothing.
        after_key = token.kind == TokenKind::word && token.value == key;
    }
    return found;
}

}  // namespace tavlon
