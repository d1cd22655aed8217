// tavlon-makeindex's run: the .idx files are read, their letters made UTF-8
// in a private work folder, sorted there by upmendex in the order of the
// document's language, and
// the sorted index is put back in the document's form. The .ind is replaced
// only when every step succeeded and no entry was lost; the .ilg also when
// the sorter's log tells what went wrong.
#pragma once

#include <string>
#include <vector>

#include "makeindex_options.h"

namespace tavlon {

inline constexpr char SORTER[] = "upmendex";
// Finds TeX's own style files when the sorter is not run.
inline constexpr char STYLE_FINDER[] = "kpsewhich";

// The sorter's order of scripts: symbols, digits, then Cyrillic before
// Latin, Greek and the rest, as Cyrillic languages' books and ICU have it.
inline constexpr char CYRILLIC_FIRST[] = "SNCLGJKHDT";

// How a run ended. A failure comes ready to report, in the words the user
// reads: what it concerns and why.
struct IndexRun {
    bool failed = false;
    std::string subject;   // the file or program concerned; empty where none is
    std::string reason;
    int stop_signal = 0;   // stopped by this request, after cleaning up
    std::vector<std::string> notes;  // "what: why" lines for the user, unless quiet
    std::string messages;  // the sorter's report, as it gave it
    bool explained = false;  // the reason says what the report says: quiet may leave it out
};

// A request to stop (see stop_requests.h) ends the run at its next step,
// after it has cleaned up; the caller then ends as stopped.
[[nodiscard]] IndexRun make_index(const IndexRequest& request);

}  // namespace tavlon
