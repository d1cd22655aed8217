#include "engine/index_reader.h"

#include <string>
#include <utility>

#include "engine/index_page.h"

namespace tavlon::engine {

namespace {

constexpr std::size_t MAX_LEVELS = 3;
// makeindex's buffers: a longer argument or page is refused.
constexpr std::size_t MAX_ARGUMENT = 10239;
constexpr std::size_t MAX_PAGE = 98;

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// One line's outcome: an entry, a fault, or nothing (a blank line).
struct LineReading {
    bool has_entry = false;
    IndexEntry entry;
    std::string why;
};

LineReading fault(std::string why)
{
    LineReading reading;
    reading.why = std::move(why);
    return reading;
}

std::string quoted_char(char c) { return std::string("`") + c + "'"; }

// The keyword runs to the first argument, blanks left out, and may itself
// begin with the argument's opening character, as makeindex reads it.
std::size_t read_keyword(std::string_view line, const Style& style, std::string& keyword)
{
    std::size_t at = 0;
    for (; at < line.size() && !(line[at] == style.arg_open && !keyword.empty()); ++at) {
        if (!is_blank(line[at])) {
            keyword += line[at];
        }
    }
    return at;
}

// The first argument, from after its opening character: braces nest, and
// the escape or the quote makes the next character plain. Returns the end,
// or npos where the line ends first.
std::size_t read_first_argument(std::string_view line, std::size_t at, const Style& style, std::string& argument)
{
    int depth = 0;
    for (; at < line.size(); ++at) {
        const char c = line[at];
        if ((c == style.escape || c == style.quote) && at + 1 < line.size()) {
            argument += line.substr(at, 2);
            ++at;
            continue;
        }
        if (c == style.arg_close && depth == 0) {
            return at + 1;
        }
        depth += c == style.arg_open ? 1 : c == style.arg_close ? -1 : 0;
        argument += c;
    }
    return std::string_view::npos;
}

// The page: no nesting, blanks only around it. Returns the fault, if any.
std::string read_page(std::string_view line, std::size_t at, const Style& style, std::string& page)
{
    while (at < line.size() && is_blank(line[at])) {
        ++at;
    }
    std::size_t blanks = 0;
    for (; at < line.size() && line[at] != style.arg_close; ++at) {
        if (is_blank(line[at])) {
            ++blanks;
            continue;
        }
        if (blanks != 0) {
            return "a space within the page";
        }
        page += line[at];
    }
    if (at == line.size()) {
        return "the page is not closed on its line";
    }
    if (page.size() > MAX_PAGE) {
        return "the page is longer than " + std::to_string(MAX_PAGE) + " characters";
    }
    for (++at; at < line.size() && is_blank(line[at]); ++at) {
    }
    if (at < line.size()) {
        return "the stray character " + quoted_char(line[at]) + " after the page";
    }
    return page_fault(page, style);
}

std::string compressed(std::string_view field)
{
    std::string out;
    bool blank = false;
    for (const char c : field) {
        if (is_blank(c)) {
            blank = true;
            continue;
        }
        if (blank && !out.empty()) {
            out += ' ';
        }
        blank = false;
        out += c;
    }
    return out;
}

void compress_blanks(IndexEntry& entry)
{
    for (EntryLevel& level : entry.levels) {
        level.key = compressed(level.key);
        level.text = compressed(level.text);
    }
    entry.encap = compressed(entry.encap);
}

// Splits the first argument into levels, key and text, and the encap; the
// quote makes its next character plain and goes, unless the escape precedes it.
class ArgumentSplitter {
public:
    ArgumentSplitter(const Style& style, ReadOptions options) : style_(style), options_(options) {}

    [[nodiscard]] std::string split(std::string_view argument, IndexEntry& entry)
    {
        entry.levels.emplace_back();
        for (std::size_t at = 0; at < argument.size(); ++at) {
            const char c = argument[at];
            if (c == style_.escape && at + 1 < argument.size() &&
                (argument[at + 1] == style_.quote || argument[at + 1] == style_.escape)) {
                append(entry, argument.substr(at, 2));
                ++at;
            } else if (c == style_.quote && at + 1 < argument.size()) {
                append(entry, argument.substr(++at, 1));
            } else if (std::string why = operator_at(entry, c, at); !why.empty()) {
                return why;
            }
        }
        return finish(entry);
    }

private:
    // Acts on c where it is one of the style's operators; the fault, if any.
    std::string operator_at(IndexEntry& entry, char c, std::size_t at)
    {
        const bool is_operator = c == style_.level || c == style_.actual || c == style_.encap;
        const bool extra = in_encap_ || (c == style_.level && entry.levels.size() == MAX_LEVELS) ||
                           (c == style_.actual && entry.levels.back().has_text);
        if (is_operator && extra) {
            return "an extra " + quoted_char(c) + " at position " + std::to_string(at + 1) + " of the first argument";
        }
        if (c == style_.level) {
            entry.levels.emplace_back();
        } else if (c == style_.actual) {
            entry.levels.back().has_text = true;
        } else if (c == style_.encap) {
            in_encap_ = true;
        } else {
            append(entry, std::string_view(&c, 1));
        }
        return {};
    }

    void append(IndexEntry& entry, std::string_view text)
    {
        EntryLevel& level = entry.levels.back();
        (in_encap_ ? entry.encap : level.has_text ? level.text : level.key) += text;
    }

    // Empty levels may only trail, and are dropped; an empty text is none.
    std::string finish(IndexEntry& entry) const
    {
        if (options_.compress_blanks) {
            compress_blanks(entry);
        }
        while (entry.levels.size() > 1 && entry.levels.back().key.empty() && entry.levels.back().text.empty()) {
            entry.levels.pop_back();
        }
        for (EntryLevel& level : entry.levels) {
            if (level.key.empty()) {
                return "an empty level or sort key";
            }
            level.has_text = !level.text.empty();
        }
        if (!entry.encap.empty() && entry.encap[0] == style_.range_open) {
            entry.range = RangeMark::open;
        } else if (!entry.encap.empty() && entry.encap[0] == style_.range_close) {
            entry.range = RangeMark::close;
        }
        if (entry.range != RangeMark::none) {
            entry.encap.erase(0, 1);
        }
        return {};
    }

    const Style& style_;
    ReadOptions options_;
    bool in_encap_ = false;
};

LineReading read_line(std::string_view line, const Style& style, ReadOptions options)
{
    std::string keyword;
    std::size_t at = read_keyword(line, style, keyword);
    if (at == line.size()) {
        return keyword.empty() ? LineReading{} : fault("the line ends before the two arguments");
    }
    if (keyword != style.keyword) {
        return fault("unknown keyword " + keyword);
    }
    std::string argument;
    at = read_first_argument(line, at + 1, style, argument);
    if (at == std::string_view::npos) {
        return fault("the first argument is not closed on its line");
    }
    if (argument.size() > MAX_ARGUMENT) {
        return fault("the first argument is longer than " + std::to_string(MAX_ARGUMENT) + " characters");
    }
    while (at < line.size() && is_blank(line[at])) {
        ++at;
    }
    if (at == line.size()) {
        return fault("the line ends before the second argument");
    }
    if (line[at] != style.arg_open) {
        return fault("the stray character " + quoted_char(line[at]) + " before the second argument");
    }
    LineReading reading;
    if (std::string why = read_page(line, at + 1, style, reading.entry.page); !why.empty()) {
        return fault(why);
    }
    if (std::string why = ArgumentSplitter(style, options).split(argument, reading.entry); !why.empty()) {
        return fault(why);
    }
    reading.has_entry = true;
    return reading;
}

// A line without its carriage returns, which makeindex passes over.
std::string without_returns(std::string_view line)
{
    std::string kept;
    for (const char c : line) {
        if (c != '\r') {
            kept += c;
        }
    }
    return kept;
}

}  // namespace

std::string RejectedLine::message() const { return file + ":" + std::to_string(line) + ": " + why; }

IndexReading read_index(std::string_view text, std::string_view file, const Style& style, ReadOptions options)
{
    IndexReading reading;
    std::size_t number = 0;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        end = end == std::string_view::npos ? text.size() : end;
        ++number;
        LineReading line = read_line(without_returns(text.substr(start, end - start)), style, options);
        if (line.has_entry) {
            line.entry.file = std::string(file);
            line.entry.line = number;
            reading.entries.push_back(std::move(line.entry));
        } else if (!line.why.empty()) {
            reading.rejected.push_back({std::string(file), number, std::move(line.why)});
        }
        start = end + 1;
    }
    return reading;
}

}  // namespace tavlon::engine
