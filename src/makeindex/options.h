// tavlon-makeindex's command line, which is makeindex's: what the user asked
// for, before anything is opened.
#pragma once

#include <string>
#include <vector>

namespace tavlon {

// The orders -g and -T name instead of the language's, as ICU knows them.
inline constexpr char GERMAN_PHONEBOOK_ORDER[] = "de@collation=phonebook";
inline constexpr char THAI_ORDER[] = "th";

struct IndexRequest {
    std::vector<std::string> index_files;  // as given, .idx not yet added
    bool from_standard_input = false;      // -i: after the files, if any
    std::vector<std::string> style_files;  // -s, in order
    std::string output_file;               // -o, or empty for the default
    std::string log_file;                  // -t, or empty for the default
    std::string start_page;                // -p: a number, any, odd or even; empty for none
    std::string language;                  // -a, or empty for the document's own
    std::string order;                     // -g or -T: an ICU locale that replaces the language's order
    bool compress_blanks = false;          // -c
    bool letter_ordering = false;          // -l
    bool no_implicit_ranges = false;       // -r
    bool quiet = false;                    // -q
};

enum class OptionProblem {
    none,
    unknown,   // not a makeindex option
    no_value,  // -s, -o, -t, -p or -a without its value
    empty_value,  // -o '' and the like: makeindex refuses them too
    conflict,  // -a with -g or -T: each chooses the order
    no_input,  // no index file named, nor -i
};

// What the command line asks for besides sorting.
enum class OptionAction { sort, help, version };

struct ParsedOptions {
    OptionProblem problem;
    std::string option;  // the option concerned, as typed ("-x", "--verbose")
    IndexRequest request;
    OptionAction action = OptionAction::sort;
};

// Flags may be grouped ("-qr"); a value follows its letter in the same word
// ("-sfile") or is the next word. "--" ends the options. -h, --help and
// --version ask for the help or the version instead.
[[nodiscard]] ParsedOptions parse_makeindex_options(const std::vector<std::string>& arguments);

}  // namespace tavlon
