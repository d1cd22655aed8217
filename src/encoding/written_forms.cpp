#include "encoding/written_forms.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <unordered_map>

#include "encoding/latex_escapes.h"
#include "encoding/letter_escapes.h"
#include "engine/utf8.h"

namespace tavlon {

namespace {

constexpr std::size_t LONGEST_FORM = [] {
    std::size_t longest = 0;
    for (const LetterEscape& escape : LETTER_ESCAPES) {
        longest = std::max(longest, name_length(escape.form));
    }
    return longest;
}();

constexpr char32_t LAST_NOTED = CodePointTable<std::uint16_t>::LAST;

bool is_letter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Past the control sequence at text[at], a backslash, with the one blank
// TeX writes after a control word.
std::size_t past_command(std::string_view text, std::size_t at)
{
    std::size_t end = at + 1;
    if (end >= text.size() || !is_letter(text[end])) {
        return std::min(end + 1, text.size());
    }
    while (end < text.size() && is_letter(text[end])) {
        ++end;
    }
    return end < text.size() && text[end] == ' ' ? end + 1 : end;
}

// The letter escapes by their forms, and each character's own form for
// the way back. Those of escaped_characters.h have their own look-up.
struct EscapeTables {
    std::unordered_map<std::string_view, char32_t> by_form;
    CodePointTable<std::uint16_t> letter_row;  // 1 + a character's first row in LETTER_ESCAPES, 0 for none
};

// The bit of head_lengths for the command at text[at], a backslash; 0 for
// one longer than any head.
std::uint64_t head_bit(std::string_view text, std::size_t at)
{
    const std::size_t length = past_command(text, at) - at;
    return length < 64 ? std::uint64_t{1} << length : 0;
}

// By a form's first byte after the backslash, a bit for the length of its
// leading command: most commands of an index, "\indexentry" first, are seen
// to be no letter's without the forms' table, which is then never made.
using HeadLengths = std::array<std::uint64_t, 256>;

const HeadLengths& head_lengths()
{
    static const HeadLengths made = [] {
        HeadLengths lengths{};
        for (const LetterEscape& escape : LETTER_ESCAPES) {
            const std::string_view form = escape.form;
            if (form.size() > 1 && form.front() == '\\') {
                lengths[static_cast<unsigned char>(form[1])] |= head_bit(form, 0);
            }
        }
        return lengths;
    }();
    return made;
}

EscapeTables build_tables()
{
    static_assert(LETTER_ESCAPE_COUNT < 0xFFFF, "a row's number must fit 16 bits");
    EscapeTables tables;
    tables.by_form.reserve(LETTER_ESCAPE_COUNT);
    for (std::size_t row = 0; row < LETTER_ESCAPE_COUNT; ++row) {
        const LetterEscape& escape = LETTER_ESCAPES[row];
        tables.by_form.emplace(escape.form, escape.code_point);
        std::uint16_t& first = tables.letter_row[escape.code_point];
        first = first == 0 ? static_cast<std::uint16_t>(row + 1) : first;
    }
    return tables;
}

const EscapeTables& tables()
{
    static const EscapeTables built = build_tables();
    return built;
}

// Whether a form may begin with the command at text[at], a backslash.
bool may_head(std::string_view text, std::size_t at)
{
    return at + 1 < text.size() &&
           (head_lengths()[static_cast<unsigned char>(text[at + 1])] & head_bit(text, at)) != 0;
}

// Past the group that opens at text[at], or npos where it does not close
// within the longest escape.
std::size_t past_group(std::string_view text, std::size_t at)
{
    const std::size_t limit = std::min(text.size(), at + LONGEST_FORM + 2);
    int depth = 0;
    for (std::size_t end = at; end < limit; ++end) {
        depth += text[end] == '{' ? 1 : text[end] == '}' ? -1 : 0;
        if (depth == 0) {
            return end + 1;
        }
    }
    return std::string_view::npos;
}

// Past an accent's argument at text[at]: a group, a command or a character.
std::size_t past_argument(std::string_view text, std::size_t at)
{
    if (at >= text.size()) {
        return std::string_view::npos;
    }
    const char c = text[at];
    if (c == '{') {
        return past_group(text, at);
    }
    if (c == '\\') {
        return past_command(text, at);
    }
    return c == ' ' || c == '}' || static_cast<unsigned char>(c) >= 0x80 ? std::string_view::npos : at + 1;
}

struct Match {
    std::size_t length;  // 0 for none
    char32_t code;
};

Match find_form(std::string_view form, std::size_t length)
{
    const auto& by_form = tables().by_form;
    const auto found = by_form.find(form);
    return found == by_form.end() ? Match{0, 0} : Match{length, found->second};
}

// The escape at text[at], a backslash.
Match match_escape(std::string_view text, std::size_t at, bool bare_accents)
{
    char32_t code = 0;
    const auto* const bytes = reinterpret_cast<const unsigned char*>(text.data());
    if (const std::size_t length = match_table_escape(bytes + at, text.size() - at, code); length != 0) {
        return {length, code};
    }
    constexpr std::string_view IEC = "\\IeC {";
    if (text.compare(at, IEC.size(), IEC) == 0) {
        const std::size_t end = past_group(text, at + IEC.size() - 1);
        if (end == std::string_view::npos) {
            return {0, 0};
        }
        return find_form(text.substr(at + IEC.size(), end - 1 - at - IEC.size()), end - at);
    }
    if (!bare_accents || !may_head(text, at)) {
        return {0, 0};
    }
    const std::size_t end = past_argument(text, past_command(text, at));
    if (end == std::string_view::npos || end - at > LONGEST_FORM) {
        return {0, 0};
    }
    return find_form(text.substr(at, end - at), end - at);
}

// Appends "\IeC {...}" for code; false where the tables have no escape.
bool append_escape(char32_t code, std::string& out)
{
    unsigned char utf8[4];
    const std::size_t length = engine::encode_utf8(code, utf8);
    const std::string_view cyrillic = escape_of_utf8(utf8, length);
    if (!cyrillic.empty()) {
        out += cyrillic;
        return true;
    }
    const std::uint16_t row = tables().letter_row.at(code);
    if (row == 0) {
        return false;
    }
    out += "\\IeC {";
    out += LETTER_ESCAPES[row - 1].form;
    out += '}';
    return true;
}

// Appends to a string through a buffer of its own: most pieces are a
// letter of a byte or two, and each append of a std::string is a call.
// Flushed by hand, as appending may throw.
class Appender {
public:
    explicit Appender(std::string& out) : out_(out) {}

    void put(std::string_view bytes)
    {
        if (bytes.size() > sizeof buffer_ - used_) {
            flush();
            if (bytes.size() > sizeof buffer_) {
                out_.append(bytes);
                return;
            }
        }
        std::memcpy(buffer_ + used_, bytes.data(), bytes.size());
        used_ += bytes.size();
    }

    void put(char byte)
    {
        if (used_ == sizeof buffer_) {
            flush();
        }
        buffer_[used_++] = byte;
    }

    void put_utf8(char32_t code)
    {
        if (sizeof buffer_ - used_ < 4) {
            flush();
        }
        used_ += engine::encode_utf8(code, buffer_ + used_);
    }

    void flush()
    {
        out_.append(buffer_, used_);
        used_ = 0;
    }

private:
    std::string& out_;
    std::size_t used_ = 0;
    char buffer_[4096];
};

// Past the ASCII at text[at], up to a backslash too where escapes are read.
std::size_t plain_run(std::string_view text, std::size_t at, bool to_backslash)
{
    while (at < text.size() && static_cast<unsigned char>(text[at]) < 0x80 && !(to_backslash && text[at] == '\\')) {
        ++at;
    }
    return at;
}

// A byte that starts no character of UTF-8.
bool is_stray(char32_t code, std::size_t length)
{
    return code == engine::REPLACEMENT_CHARACTER && length == 1;
}

}  // namespace

void WrittenForms::note_first(char32_t code, std::string_view form)
{
    if (code > LAST_NOTED || form.empty() || form.size() > 0xFF) {
        return;
    }
    std::uint32_t& place = place_[code];
    if (place == 0) {
        has_escapes_ = has_escapes_ || form.front() == '\\';
        place = static_cast<std::uint32_t>(forms_.size()) << 8 | static_cast<std::uint32_t>(form.size());
        forms_ += form;
    }
}

std::string_view WrittenForms::form_of(char32_t code) const
{
    const std::uint32_t place = place_.at(code);
    return place == 0 ? std::string_view() : std::string_view(forms_).substr(place >> 8, place & 0xFF);
}

std::string read_letters(std::string_view text, const LetterReading& reading, WrittenForms& forms)
{
    std::string out;
    out.reserve(text.size() + text.size() / 4);
    (void)append_letters(text, reading, forms, out);  // a stray byte stays as it is
    return out;
}

bool append_letters(std::string_view text, const LetterReading& reading, WrittenForms& forms, std::string& out)
{
    bool well_formed = true;
    Appender to_out(out);
    // The page's letters by byte, looked up once for the piece, not per byte.
    std::array<char32_t, 128> page_letters{};
    for (std::size_t byte = 0; reading.page != nullptr && byte < page_letters.size(); ++byte) {
        page_letters[byte] = codepage_character(*reading.page, static_cast<unsigned char>(0x80 + byte));
    }
    // Text that stays as it is goes to out a run at a time, not a character.
    std::size_t copied = 0;
    const auto copy_to = [&](std::size_t end) {
        to_out.put(text.substr(copied, end - copied));
        copied = end;
    };
    std::size_t at = 0;
    while (at < text.size()) {
        at = plain_run(text, at, true);
        if (at == text.size()) {
            break;
        }
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte >= 0x80 && reading.page != nullptr) {
            copy_to(at);
            for (; at < text.size() && static_cast<unsigned char>(text[at]) >= 0x80; ++at) {
                to_out.put_utf8(page_letters[static_cast<unsigned char>(text[at]) - 0x80]);
            }
            copied = at;
            continue;
        }
        if (byte >= 0x80) {
            // A run of letters of two bytes, as a Cyrillic or Greek word is.
            while (at + 1 < text.size()) {
                const auto lead = static_cast<unsigned char>(text[at]);
                const auto next = static_cast<unsigned char>(text[at + 1]);
                if (lead < 0xC2 || lead > 0xDF || (next & 0xC0U) != 0x80) {
                    break;
                }
                forms.note((lead & 0x1FU) << 6 | (next & 0x3FU), std::string_view(text.data() + at, 2));
                at += 2;
            }
            if (at == text.size() || static_cast<unsigned char>(text[at]) < 0x80) {
                continue;
            }
            const auto [code, length] = engine::first_code_point(text.substr(at, 4));
            if (is_stray(code, length)) {
                well_formed = false;
            } else {
                forms.note(code, text.substr(at, length));
            }
            at += length;
            continue;
        }
        const Match match = match_escape(text, at, reading.bare_accents);
        if (match.length != 0) {
            copy_to(at);
            to_out.put_utf8(match.code);
            forms.note(match.code, text.substr(at, match.length));
            copied = at += match.length;
            continue;
        }
        // "\\" is one piece: its second backslash starts no escape.
        at += at + 1 < text.size() && text[at + 1] == '\\' ? 2 : 1;
    }
    copy_to(text.size());
    to_out.flush();
    return well_formed;
}

std::string write_letters(std::string_view utf8, const Codepage* page, bool escape_others, const WrittenForms& forms)
{
    std::string out;
    out.reserve(utf8.size() + utf8.size() / 4);
    append_written(utf8, page, escape_others, forms, out);
    return out;
}

void append_written(std::string_view utf8, const Codepage* page, bool escape_others, const WrittenForms& forms,
                    std::string& out)
{
    Appender to_out(out);
    std::string escape;  // "\IeC {...}", made where one is needed
    std::size_t at = 0;
    while (at < utf8.size()) {
        const std::size_t run = plain_run(utf8, at, false);
        to_out.put(utf8.substr(at, run - at));
        at = run;
        if (at == utf8.size()) {
            break;
        }
        const auto [code, length] = engine::first_code_point(utf8.substr(at, 4));
        const int byte = page != nullptr ? codepage_byte(*page, code) : -1;
        const std::string_view form = is_stray(code, length) ? std::string_view() : forms.form_of(code);
        if (is_stray(code, length)) {
            to_out.put(utf8[at]);
        } else if (byte >= 0) {
            to_out.put(static_cast<char>(byte));
        } else if (!form.empty()) {
            to_out.put(form);
        } else if (escape_others && append_escape(code, escape)) {
            to_out.put(escape);
            escape.clear();
        } else {
            to_out.put(utf8.substr(at, length));
        }
        at += length;
    }
    to_out.flush();
}

std::string escape_of(char32_t code)
{
    std::string escape;
    (void)append_escape(code, escape);
    return escape;
}

}  // namespace tavlon
