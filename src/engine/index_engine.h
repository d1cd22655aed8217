// The whole job of makeindex in one call: styles and indexes (UTF-8) in,
// the .ind and its transcript (.ilg) out. Nothing is read or written here:
// the caller brings the texts and delivers the results.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "index_reader.h"
#include "page_list.h"
#include "stop_check.h"
#include "style.h"

namespace tavlon::engine {

struct SourceText {
    std::string file;  // as named in messages and the transcript
    std::string text;
};

struct EngineOptions {
    bool compress_blanks = false;     // -c
    bool letter_ordering = false;     // -l: blanks do not count in the order
    bool no_implicit_ranges = false;  // -r
    std::string start_page;           // -p: written with setpage_*; empty for none
    bool quiet = false;               // -q: the transcript alone says what happened
    bool letter_shorthands = false;   // babel's German "a, "s...: sorted as ä, ß, kept as written
};

struct EngineInput {
    Style base;                      // makeindex's defaults with the language's order and headings
    std::vector<SourceText> styles;  // -s, laid over base in order
    std::vector<SourceText> indexes;
    EngineOptions options;
    std::string output_name;  // the .ind and .ilg as the transcript names them
    std::string log_name;
    StopCheck stopped = nullptr;  // asked in the long steps
};

// The transcript's first line.
inline constexpr char TRANSCRIPT_HEAD[] = "This is tavlon-makeindex.\n";

struct EngineRun {
    std::string problem;  // non-empty: the order could not be set up (ICU); nothing else holds
    std::string ind;      // UTF-8, as the styles' strings and the keys make it
    std::string ilg;      // the transcript, up to what the caller then does with the output
    std::size_t entries = 0;               // accepted
    std::vector<RejectedLine> rejected;    // in input order
    std::vector<PageWarning> warnings;
    std::vector<std::string> style_problems;  // "file:line: why"; a sorting setting left out, by its name
    bool stopped = false;  // given up at a request to stop: nothing else holds
};

// The input is taken whole, so that each index's text goes once it is read.
[[nodiscard]] EngineRun run_engine(EngineInput input);

}  // namespace tavlon::engine
