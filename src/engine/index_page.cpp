/*
 * Checks an entry's page as makeindex does. parts_of splits the page at the style's compositor,
 * kind_of names each part's kind with a page_precedence letter, and part_fault refuses kinds the
 * style lacks and numbers with stray characters. PageReader::read writes the kinds into read_ and
 * resolves an ambiguous lone roman digit from before_. accept copies read_ into before_ only after
 * the line is taken, so a refused line does not change how the next page is read.
 */
#include "index_page.h"

#include <vector>

namespace tavlon::engine {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_lower_roman(char c) { return std::string_view("ivxlcdm").find(c) != std::string_view::npos; }
bool is_upper_roman(char c) { return std::string_view("IVXLCDM").find(c) != std::string_view::npos; }
bool is_lower(char c) { return c >= 'a' && c <= 'z'; }
bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }

// The page_precedence letter of a part's kind; before: the same part's in
// the page before.
char kind_of(std::string_view part, char before, std::string_view precedence)
{
    // part is never empty here, because read refuses empty parts before calling this.
    const char first = part[0];
    if (is_digit(first)) {
        return 'n';
    }
    const bool upper = is_upper(first);
    if (!upper && !is_lower(first)) {
        return '\0';
    }
    const char roman = upper ? 'R' : 'r';
    const char letter = upper ? 'A' : 'a';
    if (!(upper ? is_upper_roman(first) : is_lower_roman(first))) {
        return letter;
    }
    // Any longer part that begins with a roman digit counts as roman; part_fault then refuses "ca"
    // for its 'a'.
    if (part.size() > 1) {
        return roman;
    }
    // When page_precedence names only one of roman or letter in this case, that one is the kind.
    const bool may_be_roman = precedence.find(roman) != std::string_view::npos;
    if (may_be_roman != (precedence.find(letter) != std::string_view::npos)) {
        return may_be_roman ? roman : letter;
    }
    // Otherwise the part follows the same part of the page before, so c after b is a letter.
    if (before == roman || before == letter) {
        return before;
    }
    return first == 'i' || first == 'I' ? roman : letter;
}

// A letter part is its first letter; makeindex does not look further.
std::string part_fault(std::string_view part, char kind, const Style& style)
{
    if (kind == '\0' || style.page_precedence.find(kind) == std::string::npos) {
        return "the page part \"" + std::string(part) + "\" is of no kind the style's page_precedence has";
    }
    // For kind R, fits is chosen by elimination; it is not used for letters.
    bool (*const fits)(char) = kind == 'n' ? is_digit : kind == 'r' ? is_lower_roman : is_upper_roman;
    if (kind == 'a' || kind == 'A') {
        return {};
    }
    for (std::size_t at = 1; at < part.size(); ++at) {
        if (!fits(part[at])) {
            return std::string(kind == 'n' ? "an arabic" : "a roman") + " page number has a stray character at " +
                   std::to_string(at + 1) + " in \"" + std::string(part) + "\"";
        }
    }
    return {};
}

void parts_of(std::string_view page, std::string_view compositor, std::vector<std::string_view>& parts)
{
    parts.clear();
    std::size_t start = 0;
    // An empty compositor skips the loop, so the whole page is one part. With "-", "1-" splits
    // into "1" and "", which read refuses.
    for (std::size_t at = page.find(compositor); !compositor.empty() && at != std::string_view::npos;
         at = page.find(compositor, start)) {
        parts.push_back(page.substr(start, at - start));
        start = at + compositor.size();
    }
    parts.push_back(page.substr(start));
}

}  // namespace

std::string PageReader::read(std::string_view page, LetterParts& letters)
{
    std::vector<std::string_view>& parts = parts_;  // one buffer for every line
    parts_of(page, style_.page_compositor, parts);
    // read_ and before_ hold MAX_PAGE_PARTS kinds, so the count is checked before they are
    // indexed.
    if (parts.size() > MAX_PAGE_PARTS) {
        return "the page has more than 10 parts";
    }
    // Cleared so that slots past this page's parts hold no kinds left from an earlier page.
    read_ = {};
    letters = 0;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (parts[i].empty()) {
            return "the page, or a part of it, is empty";
        }
        read_[i] = kind_of(parts[i], before_[i], style_.page_precedence);
        if (std::string fault = part_fault(parts[i], read_[i], style_); !fault.empty()) {
            return fault;
        }
        // The bit is set only where a possible roman digit was read as a letter, such as "c" after
        // "b".
        const bool roman_digit = is_lower_roman(parts[i][0]) || is_upper_roman(parts[i][0]);
        if (roman_digit && (read_[i] == 'a' || read_[i] == 'A')) {
            letters = static_cast<LetterParts>(letters | 1U << i);
        }
    }
    return {};
}

}  // namespace tavlon::engine
