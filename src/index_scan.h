// What tavlon-makeindex must know of an index before and after sorting:
// how many entries the .idx holds, whether LaTeX wrote its letters as
// escapes or as the document's own 8-bit bytes, and how many entries the
// sorting program says it accepted.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "byte_stream.h"

namespace tavlon {

inline constexpr char DEFAULT_KEYWORD[] = "\\indexentry";

struct IndexScan {
    std::size_t entries;  // lines that begin with the keyword
    bool has_escapes;     // holds "\IeC {\", the head of LaTeX's letter escapes
    int error;            // errno of a failed read, else 0
    bool has_8bit = false;                // holds a byte from 80 up
    std::size_t first_non_utf8_line = 0;  // the first line that is not UTF-8, counted from 1; 0: none
    std::size_t first_split_line = 0;     // the first entry of splitidx's "\indexentry[name]" form; 0: none
};

// Reads the whole source; the result never depends on how reads are cut.
[[nodiscard]] IndexScan scan_index(ByteSource& input, std::string_view keyword);

// The keyword a style file sets ("keyword" followed by a quoted string with
// backslash escapes), or an empty string when it sets none.
[[nodiscard]] std::string style_keyword(std::string_view style);

// The count in the sorting program's log line "N entries accepted", the last
// one if there are several; -1 when there is none.
[[nodiscard]] long accepted_entries(std::string_view log);

// An input line that a sorting program's log blames.
struct LoggedFault {
    std::string file;  // as the log names it
    long line = 0;
    std::string why;  // in the program's words
};

// The lines the log blames, in its order: upmendex's "Warning: why in
// FILE, line N." (or "Error: …") and makeindex's "!! Input index error
// (file = FILE, line = N):" with the why on the next line.
[[nodiscard]] std::vector<LoggedFault> faults_in_log(std::string_view log);

}  // namespace tavlon
