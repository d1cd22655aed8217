/*
 * Turns makeindex's command-line words into an IndexRequest, returning at the first bad option
 * with that option as "-x" and an empty request. A word is an index file when it is shorter than
 * two characters, lacks a leading '-', or follows "--"; any other word is read letter by letter. A
 * letter that takes a value takes the rest of the word or else the next word, and ends that word.
 * Naming no index file gives no_input.
 */
#include "makeindex_options.h"

namespace tavlon {

namespace {

bool takes_value(char letter)
{
    return letter == 's' || letter == 'o' || letter == 't' || letter == 'p' || letter == 'a';
}

void store(IndexRequest& request, char letter, const std::string& value)
{
    switch (letter) {
    case 's':
        request.style_files.push_back(value);
        break;
    case 'o':
        request.output_file = value;
        break;
    case 't':
        request.log_file = value;
        break;
    case 'a':
        request.language = value;
        break;
    default:  // 'p'
        // The page value reaches the sorter as two words, "-p" then the value, the pair
        // needs_document_log looks for.
        request.sorter_flags.insert(request.sorter_flags.end(), {"-p", value});
        break;
    }
}

// Returns the problem with one flag letter that takes no value, if any.
OptionProblem take_flag(IndexRequest& request, char letter)
{
    switch (letter) {
    case 'c':
    case 'l':
    case 'r':
        request.sorter_flags.push_back(std::string("-") + letter);
        return OptionProblem::none;
    case 'q':
        request.quiet = true;
        return OptionProblem::none;
    // Accepted and dropped: the order always follows the chosen language.
    case 'L':  // sort by the locale: the order is the language's here
        return OptionProblem::none;
    case 'g':  // German word order
    case 'T':  // Thai word order
    case 'i':  // index from standard input
        return OptionProblem::unsupported;
    default:
        return OptionProblem::unknown;
    }
}

}  // namespace

ParsedOptions parse_makeindex_options(const std::vector<std::string>& arguments)
{
    ParsedOptions parsed{OptionProblem::none, {}, {}};
    IndexRequest& request = parsed.request;
    bool options_ended = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& word = arguments[i];
        // A lone "-" has fewer than two characters, so it is taken as an index file, not an
        // option.
        if (options_ended || word.size() < 2 || word[0] != '-') {
            request.index_files.push_back(word);
            continue;
        }
        if (word == "--") {
            options_ended = true;
            continue;
        }
        // For "-qsidx.ist", q sets quiet, then s takes "idx.ist" and the break ends the word.
        for (std::size_t at = 1; at < word.size(); ++at) {
            const char letter = word[at];
            if (takes_value(letter)) {
                if (at + 1 < word.size()) {
                    store(request, letter, word.substr(at + 1));
                } else if (i + 1 < arguments.size()) {
                    // The pre-increment consumes the next word, so the outer loop never reads it
                    // as a file or an option.
                    store(request, letter, arguments[++i]);
                } else {
                    return {OptionProblem::no_value, std::string("-") + letter, {}};
                }
                break;
            }
            const OptionProblem problem = take_flag(request, letter);
            if (problem != OptionProblem::none) {
                return {problem, std::string("-") + letter, {}};
            }
        }
    }
    if (request.index_files.empty()) {
        // The request is still filled in; main reports this before anything runs.
        parsed.problem = OptionProblem::no_input;
    }
    return parsed;
}

}  // namespace tavlon
