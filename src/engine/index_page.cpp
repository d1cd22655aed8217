#include "engine/index_page.h"

#include <string>
#include <vector>

namespace tavlon::engine {

namespace {

constexpr std::size_t MAX_PAGE_PARTS = 10;

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_lower_roman(char c) { return std::string_view("ivxlcdm").find(c) != std::string_view::npos; }
bool is_upper_roman(char c) { return std::string_view("IVXLCDM").find(c) != std::string_view::npos; }
bool is_lower(char c) { return c >= 'a' && c <= 'z'; }
bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }

// The page_precedence letter of a part's kind, by its first character.
char kind_of(char first)
{
    if (is_digit(first)) {
        return 'n';
    }
    if (is_lower_roman(first)) {
        return 'r';
    }
    if (is_upper_roman(first)) {
        return 'R';
    }
    if (is_lower(first)) {
        return 'a';
    }
    return is_upper(first) ? 'A' : '\0';
}

// A letter part is its first letter; makeindex does not look further.
std::string part_fault(std::string_view part, const Style& style)
{
    if (part.empty()) {
        return "the page, or a part of it, is empty";
    }
    const char kind = kind_of(part[0]);
    if (kind == '\0' || style.page_precedence.find(kind) == std::string::npos) {
        return "the page part \"" + std::string(part) + "\" is of no kind the style's page_precedence has";
    }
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

std::vector<std::string_view> parts_of(std::string_view page, std::string_view compositor)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t at = page.find(compositor); !compositor.empty() && at != std::string_view::npos;
         at = page.find(compositor, start)) {
        parts.push_back(page.substr(start, at - start));
        start = at + compositor.size();
    }
    parts.push_back(page.substr(start));
    return parts;
}

}  // namespace

std::string page_fault(std::string_view page, const Style& style)
{
    const std::vector<std::string_view> parts = parts_of(page, style.page_compositor);
    if (parts.size() > MAX_PAGE_PARTS) {
        return "the page has more than 10 parts";
    }
    for (const std::string_view part : parts) {
        std::string fault = part_fault(part, style);
        if (!fault.empty()) {
            return fault;
        }
    }
    return {};
}

}  // namespace tavlon::engine
