// tavlon-makeindex's run: the indexes and styles are read and made UTF-8,
// sorted by the engine in the order of the document's language, and the
// sorted index is put back in the document's form. The .ind is replaced
// only when every step succeeded and no entry was lost; the .ilg also when
// it tells which entries were.
#pragma once

#include "makeindex/run_result.h"
#include "makeindex/options.h"

namespace tavlon {

// A request to stop (see stop_requests.h) ends the run within a moment,
// after it has cleaned up; the caller then ends as stopped.
[[nodiscard]] IndexRun make_index(const IndexRequest& request);

}  // namespace tavlon
