#include "index_scan.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "letter_table.h"

namespace tavlon {

namespace {

// Matches a fixed text byte by byte across reads. Used only for texts whose
// first byte appears nowhere else in them but possibly at the end, so that
// on a mismatch the match can only restart at the byte that broke it.
class TextMatcher {
public:
    explicit TextMatcher(std::string_view text) : text_(text) {}

    // Takes the next byte; true when it completes the text.
    bool take(unsigned char byte)
    {
        if (static_cast<unsigned char>(text_[matched_]) != byte) {
            matched_ = static_cast<unsigned char>(text_[0]) == byte ? 1 : 0;
        } else {
            ++matched_;
        }
        if (matched_ == text_.size()) {
            matched_ = static_cast<unsigned char>(text_[0]) == byte ? 1 : 0;
            return true;
        }
        return false;
    }

private:
    std::string_view text_;
    std::size_t matched_ = 0;
};

}  // namespace

IndexScan scan_index(ByteSource& input, std::string_view keyword)
{
    IndexScan scan{0, false, 0};
    TextMatcher escape_head({ESCAPE_HEAD, ESCAPE_HEAD_LENGTH});
    // Position in keyword of the current line; npos once the line cannot
    // begin with it.
    constexpr std::size_t OFF_LINE = static_cast<std::size_t>(-1);
    std::size_t at = 0;
    unsigned char buffer[16 * 1024];
    for (;;) {
        const ReadResult got = input.read(buffer, sizeof buffer);
        if (got.error != 0) {
            scan.error = got.error;
            return scan;
        }
        if (got.count == 0) {
            return scan;
        }
        for (std::size_t i = 0; i < got.count; ++i) {
            const unsigned char byte = buffer[i];
            if (escape_head.take(byte)) {
                scan.has_escapes = true;
            }
            if (byte == '\n') {
                at = 0;
            } else if (at != OFF_LINE) {
                if (at < keyword.size() && static_cast<unsigned char>(keyword[at]) == byte) {
                    if (++at == keyword.size()) {
                        ++scan.entries;
                        at = OFF_LINE;
                    }
                } else {
                    at = OFF_LINE;
                }
            }
        }
    }
}

std::string style_keyword(std::string_view style)
{
    std::string found;
    constexpr std::string_view KEY = "keyword";
    std::size_t line = 0;
    while (line < style.size()) {
        std::size_t end = style.find('\n', line);
        if (end == std::string_view::npos) {
            end = style.size();
        }
        std::string_view text = style.substr(line, end - line);
        line = end + 1;
        while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
            text.remove_prefix(1);
        }
        if (text.substr(0, KEY.size()) != KEY) {
            continue;
        }
        text.remove_prefix(KEY.size());
        while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
            text.remove_prefix(1);
        }
        if (text.empty() || text.front() != '"') {
            continue;  // "keyword" was the start of another word, or malformed
        }
        std::string value;
        std::size_t i = 1;
        for (; i < text.size() && text[i] != '"'; ++i) {
            if (text[i] == '\\' && i + 1 < text.size()) {
                ++i;
                value += text[i] == 'n' ? '\n' : text[i] == 't' ? '\t' : text[i];
            } else {
                value += text[i];
            }
        }
        if (i < text.size()) {
            found = value;  // the last setting counts, as in the sorting programs
        }
    }
    return found;
}

long accepted_entries(std::string_view log)
{
    constexpr std::string_view MARK = " entries accepted";
    long count = -1;
    for (std::size_t at = log.find(MARK); at != std::string_view::npos; at = log.find(MARK, at + 1)) {
        std::size_t start = at;
        while (start > 0 && std::isdigit(static_cast<unsigned char>(log[start - 1]))) {
            --start;
        }
        if (start < at) {
            count = std::strtol(std::string(log.substr(start, at - start)).c_str(), nullptr, 10);
        }
    }
    return count;
}

}  // namespace tavlon
