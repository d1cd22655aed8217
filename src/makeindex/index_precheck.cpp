#include "makeindex/index_precheck.h"

#include <algorithm>

#include "engine/utf8.h"
#include "encoding/escaped_characters.h"

namespace tavlon {

IndexScan scan_index(std::string_view index, std::string_view keyword)
{
    IndexScan scan;
    scan.has_escapes = index.find({ESCAPE_HEAD, ESCAPE_HEAD_LENGTH}) != std::string_view::npos;
    const std::size_t valid = engine::valid_utf8_length(index);
    if (valid < index.size()) {
        scan.first_non_utf8_line = 1 + static_cast<std::size_t>(std::count(index.begin(), index.begin() + valid, '\n'));
    }
    std::size_t line = 1;
    // Position in keyword of the current line; npos once the line cannot
    // begin with it.
    constexpr std::size_t OFF_LINE = static_cast<std::size_t>(-1);
    constexpr std::size_t AFTER_KEYWORD = OFF_LINE - 1;  // the next byte tells a split entry
    std::size_t at = 0;
    for (const char c : index) {
        const auto byte = static_cast<unsigned char>(c);
        scan.has_8bit = scan.has_8bit || byte >= 0x80;
        line += byte == '\n' ? 1 : 0;
        if (byte == '\n') {
            at = 0;
        } else if (at == AFTER_KEYWORD) {
            if (byte == '[' && scan.first_split_line == 0) {
                scan.first_split_line = line;
            }
            at = OFF_LINE;
        } else if (at != OFF_LINE) {
            if (at < keyword.size() && static_cast<unsigned char>(keyword[at]) == byte) {
                if (++at == keyword.size()) {
                    at = AFTER_KEYWORD;
                }
            } else {
                at = OFF_LINE;
            }
        }
    }
    return scan;
}


}  // namespace tavlon
