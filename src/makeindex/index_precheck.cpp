/*
 * Checks an index's text in one pass before sorting: whether it holds the head of LaTeX's letter
 * escapes, any byte from 0x80 up, the line of its first bytes that are not UTF-8, and the line of
 * its first splitidx-style entry. scan_index gathers these into an IndexScan, and first_split_line
 * walks the text line by line.
 */
#include "makeindex/index_precheck.h"

#include <algorithm>

#include "engine/utf8.h"
#include "encoding/escaped_characters.h"

namespace tavlon {

namespace {

// The line, counted from 1, of the first entry at a line's start whose
// keyword is followed by '[', as splitidx writes "\indexentry[name]"; 0: none.
std::size_t first_split_line(std::string_view index, std::string_view keyword)
{
    std::size_t number = 1;
    for (std::size_t start = 0; start < index.size(); ++number) {
        const std::size_t end = index.find('\n', start);
        // On a last line with no newline, end is npos; end - start wraps, but substr clamps to the
        // rest of the text.
        const std::string_view line = index.substr(start, end - start);
        // The line must be longer than the keyword, so that the byte after it exists; a bare
        // keyword line is not a match.
        if (line.size() > keyword.size() && line.compare(0, keyword.size(), keyword) == 0 &&
            line[keyword.size()] == '[') {
            return number;
        }
        start = end == std::string_view::npos ? index.size() : end + 1;
    }
    return 0;
}

}  // namespace

IndexScan scan_index(std::string_view index, std::string_view keyword, bool known_utf8)
{
    IndexScan scan;
    scan.has_escapes = index.find({ESCAPE_HEAD, ESCAPE_HEAD_LENGTH}) != std::string_view::npos;
    scan.has_8bit = engine::ascii_length(index) < index.size();
    // Validation runs only where an 8-bit byte exists and the text is not known to be UTF-8;
    // otherwise valid equals the size and no line is reported.
    const std::size_t valid = scan.has_8bit && !known_utf8 ? engine::valid_utf8_length(index) : index.size();
    if (valid < index.size()) {
        // The newlines before the first bad byte, plus one: a bad byte on the third line follows
        // two newlines, giving 3.
        scan.first_non_utf8_line = 1 + static_cast<std::size_t>(std::count(index.begin(), index.begin() + valid, '\n'));
    }
    scan.first_split_line = keyword.empty() ? 0 : first_split_line(index, keyword);
    return scan;
}


}  // namespace tavlon
