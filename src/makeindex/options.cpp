/*
 * Turns makeindex's argument words into an IndexRequest in one pass. A word not starting with '-',
 * a lone "-", or any word after "--" is an index file. Any other word is a group of letters: a
 * letter that takes a value uses the rest of the word or the next word and ends the group, and
 * other letters go to take_flag. Once every word is read, an order from -g or -T together with -a,
 * or the lack of any input, is reported.
 */
#include "makeindex/options.h"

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
    // Only 'p' reaches here, because store is called only for letters that take_value accepts.
    default:  // 'p'
        request.start_page = value;
        break;
    }
}

// False for a letter that is no flag of makeindex's.
bool take_flag(IndexRequest& request, char letter, std::string& order_flag)
{
    switch (letter) {
    case 'c':
        request.compress_blanks = true;
        return true;
    case 'l':
        request.letter_ordering = true;
        return true;
    case 'r':
        request.no_implicit_ranges = true;
        return true;
    case 'q':
        request.quiet = true;
        return true;
    case 'i':
        request.from_standard_input = true;
        return true;
    case 'L':  // sort by the locale: the order is the language's here
        return true;
    case 'g':  // German word order, DIN 5007
    case 'T':  // Thai word order
        // The later of -g and -T wins; order_flag keeps its spelling for the conflict message.
        request.order = letter == 'g' ? GERMAN_PHONEBOOK_ORDER : THAI_ORDER;
        order_flag = std::string("-") + letter;
        return true;
    default:
        return false;
    }
}

}  // namespace

ParsedOptions parse_makeindex_options(const std::vector<std::string>& arguments)
{
    ParsedOptions parsed{OptionProblem::none, {}, {}};
    IndexRequest& request = parsed.request;
    std::string order_flag;
    bool options_ended = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& word = arguments[i];
        if (options_ended || word.size() < 2 || word[0] != '-') {
            request.index_files.push_back(word);
            continue;
        }
        if (word == "--") {
            options_ended = true;
            continue;
        }
        if (word == "--help" || word == "--version") {
            parsed.action = word == "--help" ? OptionAction::help : OptionAction::version;
            return parsed;
        }
        // Long options other than --help and --version are refused whole.
        if (word[1] == '-') {
            return {OptionProblem::unknown, word, {}};
        }
        for (std::size_t at = 1; at < word.size(); ++at) {
            const char letter = word[at];
            // -h anywhere in a group asks for help, even after flags before it, as in "-qh".
            if (letter == 'h') {
                parsed.action = OptionAction::help;
                return parsed;
            }
            if (takes_value(letter)) {
                const bool in_word = at + 1 < word.size();
                if (!in_word && i + 1 >= arguments.size()) {
                    return {OptionProblem::no_value, std::string("-") + letter, {}};
                }
                // "-sfoo" gives "foo"; "-s foo" takes the next word, and the ++i keeps it from
                // being read as an index file.
                const std::string value = in_word ? word.substr(at + 1) : arguments[++i];
                if (value.empty()) {
                    return {OptionProblem::empty_value, std::string("-") + letter, {}};
                }
                store(request, letter, value);
                // The value used the rest of the word, so "-sq" names the style "q" and is not the
                // flag q.
                break;
            }
            if (!take_flag(request, letter, order_flag)) {
                return {OptionProblem::unknown, std::string("-") + letter, {}};
            }
        }
    }
    // Checked once all words are read, so "-a de -g" and "-g -a de" are both refused.
    if (!request.order.empty() && !request.language.empty()) {
        return {OptionProblem::conflict, order_flag, {}};
    }
    if (request.index_files.empty() && !request.from_standard_input) {
        // The problem is recorded, but the parsed request is still returned whole.
        parsed.problem = OptionProblem::no_input;
    }
    return parsed;
}

}  // namespace tavlon
