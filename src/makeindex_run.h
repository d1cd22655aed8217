// tavlon-makeindex's run: the .idx files are read, their letters made UTF-8
// in a private work folder, sorted there by upmendex in Russian order, and
// the sorted index is put back in the document's form. The .ind and .ilg
// are replaced only when every step succeeded and no entry was lost.
#pragma once

#include <string>

#include "makeindex_options.h"

namespace tavlon {

inline constexpr char SORTER[] = "upmendex";

// The style line that makes upmendex sort in Russian dictionary order.
inline constexpr char RUSSIAN_STYLE[] = "icu_locale \"ru\"\n";

enum class IndexFailure {
    none,
    open_index,          // file: the .idx, error: why
    read_index,          // file: the .idx, error: why
    output_is_input,     // file: the output or log that names an input
    write_output,        // file: the .ind or .ilg (or its folder), error: why
    sorter_not_found,    // file: the sorting program
    sorter_not_started,  // file: the sorting program, error: why
    sorter_failed,       // code: its exit status; file: a style not found here, if any
    sorter_killed,       // code: the signal
    entries_lost,        // file: the first .idx; expected and accepted counts (accepted -1: no count)
    stopped,             // code: the signal that asked the run to stop; it cleaned up
};

struct IndexRun {
    IndexFailure failure = IndexFailure::none;
    std::string file;
    int error = 0;
    int code = 0;
    long expected = 0;
    long accepted = 0;
    std::string output_file;  // the .ind written, or that would have been
};

// A request to stop (see stop_requests.h) ends the run at its next step,
// after it has cleaned up; the caller then ends as stopped.
[[nodiscard]] IndexRun make_russian_index(const IndexRequest& request);

}  // namespace tavlon
