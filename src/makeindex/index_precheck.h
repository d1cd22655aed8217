// What tavlon-makeindex must know of an index before sorting: whether
// LaTeX wrote its letters as escapes or as the document's own 8-bit bytes,
// and whether splitidx wrote several indexes into it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tavlon {

struct IndexScan {
    bool has_escapes = false;             // holds "\IeC {\", the head of LaTeX's letter escapes
    bool has_8bit = false;                // holds a byte from 80 up
    std::size_t first_non_utf8_line = 0;  // the first line that is not UTF-8, counted from 1; 0: none
    std::size_t first_split_line = 0;     // the first entry of splitidx's "\indexentry[name]" form; 0: none
};

// known_utf8: the index was read as UTF-8 already, and no line need be
// looked at for bytes that are not.
[[nodiscard]] IndexScan scan_index(std::string_view index, std::string_view keyword, bool known_utf8);

}  // namespace tavlon
