// tavlon-makeindex's command line, which is makeindex's: what the user asked
// for, before anything is opened.
#pragma once

#include <string>
#include <vector>

namespace tavlon {

struct IndexRequest {
    std::vector<std::string> index_files;    // as given, .idx not yet added
    std::vector<std::string> style_files;    // -s, in order
    std::vector<std::string> sorter_flags;   // -c, -l, -r, and -p with its value
    std::string output_file;                 // -o, or empty for the default
    std::string log_file;                    // -t, or empty for the default
    std::string language;                    // -a, or empty for the document's own
    bool quiet = false;                      // -q
};

enum class OptionProblem {
    none,
    unknown,      // not a makeindex option
    unsupported,  // a makeindex option that cannot be honoured here
    no_value,     // -s, -o, -t, -p or -a without its value
    no_input,     // no index file named
};

struct ParsedOptions {
    OptionProblem problem;
    std::string option;  // the option concerned, as "-x"
    IndexRequest request;
};

// Flags may be grouped ("-qr"); a value follows its letter in the same word
// ("-sfile") or is the next word. "--" ends the options.
[[nodiscard]] ParsedOptions parse_makeindex_options(const std::vector<std::string>& arguments);

}  // namespace tavlon
