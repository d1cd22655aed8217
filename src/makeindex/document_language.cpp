/*
 * Reads what LaTeX's .aux and .log files tell about a document: the first language babel or
 * polyglossia recorded, the last input encoding loaded, whether makeindex was run from LaTeX, and
 * the last page number in brackets. Names are normalized and then found by binary search in
 * LANGUAGE_NAMES. A Language is built from the found row and its HEADINGS only on first request,
 * then kept in a static map. The line parsers share for_each_line, whose callback returns false to
 * stop.
 */
#include "makeindex/document_language.h"

#include <algorithm>
#include <iterator>
#include <unordered_map>
#include <vector>

#include "encoding/codepages.h"

namespace tavlon {

namespace {

// Calls take(line) for each line, without its end, until take says stop.
template <typename Take>
void for_each_line(std::string_view text, Take take)
{
    // Each pass hands over one line. After a final newline the text is empty, so "a\n" gives one
    // line, and "a\n\nb" gives "a", "" and "b".
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        if (!take(text.substr(0, end))) {
            return;
        }
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
}

bool starts_with(std::string_view text, std::string_view head)
{
    // substr clamps at the end, so a text shorter than head compares unequal.
    return text.substr(0, head.size()) == head;
}

char lower(char c)
{
    // Changes ASCII letters only; bytes of UTF-8 characters pass unchanged.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string lowered(std::string_view text)
{
    std::string result(text);
    for (char& c : result) {
        c = lower(c);
    }
    return result;
}

std::string_view skip_blanks(std::string_view text)
{
    // Only spaces count as blanks; tabs are kept.
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    return text;
}

std::string_view trimmed(std::string_view text)
{
    text = skip_blanks(text);
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    return text;
}

// What text's leading group holds, between open and close; false when text
// does not start with one.
bool take_group(std::string_view& text, char open, char close, std::string_view& inside)
{
    if (text.empty() || text.front() != open) {
        return false;
    }
    // The first close ends the group, without nesting: "{a{b}c}" yields "a{b" and leaves "c}".
    const std::size_t end = text.find(close);
    if (end == std::string_view::npos) {
        return false;
    }
    inside = text.substr(1, end - 1);
    text.remove_prefix(end + 1);
    return true;
}

// The value of polyglossia's script key among key=value options, or empty.
std::string_view script_option(std::string_view options)
{
    // Options are split at commas, and each key is trimmed and lower-cased. The first script key
    // wins, its value trimmed but kept in its case: " Script = Cyrillic ,x" gives "Cyrillic".
    while (!options.empty()) {
        const std::size_t comma = options.find(',');
        const std::string_view option = options.substr(0, comma);
        const std::size_t equals = option.find('=');
        if (equals != std::string_view::npos && lowered(trimmed(option.substr(0, equals))) == "script") {
            return trimmed(option.substr(equals + 1));
        }
        options = comma == std::string_view::npos ? std::string_view() : options.substr(comma + 1);
    }
    return {};
}

// The language a babel or polyglossia record names, or empty for any other line.
std::string recorded_language(std::string_view line)
{
    std::string_view name;
    constexpr std::string_view BABEL = "\\babel@aux";
    // babel's record names the language in the first brace group right after the command:
    // "\babel@aux{russian}{}" gives "russian".
    if (starts_with(line, BABEL)) {
        line.remove_prefix(BABEL.size());
        return take_group(line, '{', '}', name) ? std::string(name) : std::string();
    }
    constexpr std::string_view POLYGLOSSIA = "\\selectlanguage";
    if (!starts_with(line, POLYGLOSSIA)) {
        return {};
    }
    line = skip_blanks(line.substr(POLYGLOSSIA.size()));
    // Only the starred form is a record; blanks may stand before and after the star.
    if (line.empty() || line.front() != '*') {
        return {};
    }
    line = skip_blanks(line.substr(1));
    std::string_view options;
    // Options are optional, but an opened '[' that never closes makes the line no record.
    if (!line.empty() && line.front() == '[' && !take_group(line, '[', ']', options)) {
        return {};
    }
    if (!take_group(line, '{', '}', name)) {
        return {};
    }
    // Blackletter is a form of the Latin script, the language's own.
    const std::string script = lowered(script_option(options));
    // Example: "\selectlanguage *[script=Cyrillic]{serbian}" gives "serbian-cyrillic". An empty
    // name gets no suffix.
    return script.empty() || script == "blackletter" || name.empty() ? std::string(name)
                                                                      : std::string(name) + '-' + script;
}

// One name of a language, as tools/make_languages.py makes them from
// babel's and polyglossia's files and ICU's locales.
struct LanguageName {
    std::string_view name;        // lower case, - for _
    std::string_view icu_locale;  // empty: a Cyrillic language ICU has no order for
    std::string_view language;    // ISO 639, which the headings go by
    std::string_view script;
    bool letter_shorthands;
};

constexpr LanguageName LANGUAGE_NAMES[] = {
#include "makeindex/language_table.inc"
};

constexpr bool sorted_by_name()
{
    for (std::size_t i = 1; i < std::size(LANGUAGE_NAMES); ++i) {
        // Strict order also refuses duplicate names, so a name finds at most one row.
        if (!(LANGUAGE_NAMES[i - 1].name < LANGUAGE_NAMES[i].name)) {
            return false;
        }
    }
    return true;
}
static_assert(sorted_by_name(), "found by binary search");

// "Symbols" and "Numbers" in the languages we know the words of, as an
// index in the language heads them; in the language's own script only.
struct Headings {
    std::string_view language;
    std::string_view script;
    std::string_view symbols;
    std::string_view numbers;
};

constexpr Headings HEADINGS[] = {
    {"af", "Latn", "Simbole", "Getalle"},
    {"be", "Cyrl", "Сімвалы", "Лікі"},
    {"bg", "Cyrl", "Символи", "Числа"},
    {"bs", "Cyrl", "Симболи", "Бројеви"},
    {"bs", "Latn", "Simboli", "Brojevi"},
    {"ca", "Latn", "Símbols", "Nombres"},
    {"cs", "Latn", "Symboly", "Čísla"},
    {"cy", "Latn", "Symbolau", "Rhifau"},
    {"da", "Latn", "Symboler", "Tal"},
    {"de", "Latn", "Symbole", "Zahlen"},
    {"el", "Grek", "Σύμβολα", "Αριθμοί"},
    {"eo", "Latn", "Simboloj", "Nombroj"},
    {"es", "Latn", "Símbolos", "Números"},
    {"et", "Latn", "Sümbolid", "Numbrid"},
    {"eu", "Latn", "Ikurrak", "Zenbakiak"},
    {"fi", "Latn", "Symbolit", "Numerot"},
    {"fr", "Latn", "Symboles", "Nombres"},
    {"ga", "Latn", "Siombailí", "Uimhreacha"},
    {"gl", "Latn", "Símbolos", "Números"},
    {"hr", "Latn", "Simboli", "Brojevi"},
    {"hu", "Latn", "Szimbólumok", "Számok"},
    {"id", "Latn", "Simbol", "Angka"},
    {"is", "Latn", "Tákn", "Tölur"},
    {"it", "Latn", "Simboli", "Numeri"},
    {"kk", "Cyrl", "Таңбалар", "Сандар"},
    {"ky", "Cyrl", "Символдор", "Сандар"},
    {"lt", "Latn", "Simboliai", "Skaičiai"},
    {"lv", "Latn", "Simboli", "Skaitļi"},
    {"mk", "Cyrl", "Симболи", "Броеви"},
    {"mn", "Cyrl", "Тэмдэгтүүд", "Тоонууд"},
    {"ms", "Latn", "Simbol", "Nombor"},
    {"nb", "Latn", "Symboler", "Tall"},
    {"nl", "Latn", "Symbolen", "Getallen"},
    {"nn", "Latn", "Symbol", "Tal"},
    {"no", "Latn", "Symboler", "Tall"},
    {"pl", "Latn", "Symbole", "Liczby"},
    {"pt", "Latn", "Símbolos", "Números"},
    {"ro", "Latn", "Simboluri", "Numere"},
    {"ru", "Cyrl", "Символы", "Числа"},
    {"sk", "Latn", "Symboly", "Čísla"},
    {"sl", "Latn", "Simboli", "Števila"},
    {"sq", "Latn", "Simbole", "Numra"},
    {"sr", "Cyrl", "Симболи", "Бројеви"},
    {"sr", "Latn", "Simboli", "Brojevi"},
    {"sv", "Latn", "Symboler", "Tal"},
    {"tr", "Latn", "Semboller", "Sayılar"},
    {"uk", "Cyrl", "Символи", "Числа"},
};

// makeindex's, for English and the languages above lacks.
constexpr Headings ENGLISH = {"en", "Latn", "Symbols", "Numbers"};

std::string normalized(std::string_view name)
{
    // Example: "Serbian_Latin" becomes "serbian-latin", the form the table's names take.
    std::string result = lowered(name);
    for (char& c : result) {
        c = c == '_' ? '-' : c;
    }
    return result;
}

const Headings& headings_of(const LanguageName& name)
{
    // Searches linearly on language and script together. A pair not listed, such as Russian in
    // Latin script, falls back to ENGLISH.
    for (const Headings& headings : HEADINGS) {
        if (headings.language == name.language && headings.script == name.script) {
            return headings;
        }
    }
    return ENGLISH;
}

// The language at a place in LANGUAGE_NAMES, made when first asked for: a
// run asks for one or two of over a thousand.
const Language& language_at(std::size_t at)
{
    static std::unordered_map<std::size_t, Language> made;  // its nodes stay put
    // Each position is built once; later calls return that same object.
    const auto found = made.find(at);
    if (found != made.end()) {
        return found->second;
    }
    const LanguageName& name = LANGUAGE_NAMES[at];
    const Headings& headings = headings_of(name);
    return made
        .emplace(at, Language{name.name, name.icu_locale, name.script, headings.symbols, headings.numbers,
                              name.letter_shorthands})
        .first->second;
}

// Where name is in LANGUAGE_NAMES, or npos.
std::size_t position_of(std::string_view name)
{
    const std::string key = normalized(name);
    const auto* const end = std::end(LANGUAGE_NAMES);
    // lower_bound finds the first row not below key, which is a match only when equal. So
    // "Russian" is found as "russian", and an unknown name gives npos.
    const auto before = [](const LanguageName& row, const std::string& wanted) { return row.name < wanted; };
    const auto* const found = std::lower_bound(std::begin(LANGUAGE_NAMES), end, key, before);
    return found != end && found->name == key ? static_cast<std::size_t>(found - std::begin(LANGUAGE_NAMES))
                                              : std::string_view::npos;
}

// The input encodings that are no code page here, whose files switch away
// from one that is: UTF-8, ASCII, and macgreek, whose Greek letters are
// LGR's Latin ones.
constexpr std::string_view OTHER_ENCODINGS = " utf8 utf8-2018 ascii macgreek ";

bool listed(std::string_view list, std::string_view name)
{
    // Entries are found whole between spaces: "utf8" matches " utf8 " but not the start of
    // "utf8-2018". A name holding a space could span two entries, so it is refused.
    return !name.empty() && name.find(' ') == std::string_view::npos &&
           list.find(' ' + std::string(name) + ' ') != std::string_view::npos;
}

}  // namespace

std::string main_language(std::string_view aux)
{
    std::string language;
    // The callback keeps going while no record has been found, so the first record wins and later
    // language switches are ignored. With no record the result is empty.
    for_each_line(aux, [&language](std::string_view line) {
        language = recorded_language(line);
        return language.empty();
    });
    return language;
}

const Language* find_language(std::string_view name)
{
    const std::size_t at = position_of(name);
    // Gives null both for unknown names and for rows without an ICU locale;
    // is_cyrillic_without_order tells the second case apart.
    return at == std::string_view::npos || LANGUAGE_NAMES[at].icu_locale.empty() ? nullptr : &language_at(at);
}

bool is_cyrillic_without_order(std::string_view name)
{
    const std::size_t at = position_of(name);
    return at != std::string_view::npos && LANGUAGE_NAMES[at].icu_locale.empty();
}

std::string logged_language(std::string_view log)
{
    std::string_view last;
    // The last "Language: " line wins, and only its first word is kept.
    for_each_line(log, [&last](std::string_view line) {
        constexpr std::string_view HEAD = "Language: ";
        if (starts_with(line, HEAD)) {
            line.remove_prefix(HEAD.size());
            last = line.substr(0, line.find(' '));
        }
        return true;
    });
    return std::string(last);
}

bool has_cyrillic_letter(std::string_view utf8)
{
    // U+0400 to U+052F are the two bytes D0 80 to D4 AF.
    for (std::size_t at = utf8.find_first_of("\xD0\xD1\xD2\xD3\xD4"); at != std::string_view::npos && at + 1 < utf8.size();
         at = utf8.find_first_of("\xD0\xD1\xD2\xD3\xD4", at + 1)) {
        // The continuation byte must be 80-BF, and after D4 only up to AF, so D4 B0 (U+0530) is
        // refused. A lead byte in last place ends the loop, having no second byte.
        const auto lead = static_cast<unsigned char>(utf8[at]);
        const auto next = static_cast<unsigned char>(utf8[at + 1]);
        if (next >= 0x80 && next <= 0xBF && (lead < 0xD4 || next <= 0xAF)) {
            return true;
        }
    }
    return false;
}

std::string input_encoding(std::string_view log)
{
    std::string_view last;
    // Every "File: X.def" line naming a code page or one of OTHER_ENCODINGS replaces the last one
    // found; other .def files are skipped.
    for_each_line(log, [&last](std::string_view line) {
        constexpr std::string_view HEAD = "File: ";
        if (!starts_with(line, HEAD)) {
            return true;
        }
        line.remove_prefix(HEAD.size());
        const std::string_view file = line.substr(0, line.find(' '));
        constexpr std::string_view DEF = ".def";
        // The name must be longer than ".def", so a bare ".def" names no encoding.
        if (file.size() > DEF.size() && file.substr(file.size() - DEF.size()) == DEF) {
            const std::string_view encoding = file.substr(0, file.size() - DEF.size());
            if (find_codepage(encoding) != nullptr || listed(OTHER_ENCODINGS, encoding)) {
                last = encoding;
            }
        }
        return true;
    });
    // Only a code page is returned. When the last switch went to utf8 or ascii, the result is
    // empty, even after an earlier code page.
    return find_codepage(last) != nullptr ? std::string(last) : std::string();
}

bool latex_ran_makeindex(std::string_view log)
{
    constexpr std::string_view RUN = "runsystem(makeindex";
    constexpr std::size_t OUTCOME_WITHIN = 1000;  // a command line of a dozen long names
    // Each "runsystem(makeindex" is checked against up to OUTCOME_WITHIN bytes after it.
    for (std::size_t at = log.find(RUN); at != std::string_view::npos; at = log.find(RUN, at + RUN.size())) {
        std::string after(log.substr(at + RUN.size(), OUTCOME_WITHIN));
        // Newlines are removed so that a marker the log broke across lines is still found whole.
        after.erase(std::remove(after.begin(), after.end(), '\n'), after.end());
        const std::size_t executed = after.find("...executed");
        // find gives npos when "...disabled" is absent, so any "...executed" then counts. When
        // both appear, "...executed" must come first.
        if (executed != std::string::npos && executed < after.find("...disabled")) {
            return true;
        }
    }
    return false;
}

long last_page(std::string_view log)
{
    constexpr long MOST = 1000000000;  // past any real document, short of overflow
    // Brackets are tried from the end backward, and the first one followed, after spaces, by
    // digits gives the page: "[12] [13 ]" gives 13, and "[12] [x]" gives 12.
    for (std::size_t open = log.rfind('['); open != std::string_view::npos;
         open = open == 0 ? std::string_view::npos : log.rfind('[', open - 1)) {
        std::size_t at = open + 1;
        while (at < log.size() && log[at] == ' ') {
            ++at;
        }
        long page = -1;
        for (; at < log.size() && log[at] >= '0' && log[at] <= '9'; ++at) {
            // page stays -1 until a digit appears, so a bracket with none is passed over.
            page = page < 0 ? 0 : page;
            // While page is below MOST each digit is appended; from then on MOST is kept.
            page = page < MOST ? page * 10 + (log[at] - '0') : MOST;
        }
        if (page >= 0) {
            return page;
        }
    }
    // Returns -1 when no bracket is followed by a number.
    return -1;
}

}  // namespace tavlon
