#include "index_reader.h"

#include <algorithm>
#include <cstring>
#include <array>
#include <iterator>
#include <string>
#include <utility>

#include "index_page.h"

namespace tavlon::engine {

namespace {

constexpr std::size_t MAX_LEVELS = 3;
// makeindex's buffers: a longer argument or page is refused.
constexpr std::size_t MAX_ARGUMENT = 10239;
constexpr std::size_t MAX_PAGE = 98;
// An index holds hundreds of thousands of entries; the encap's offset from
// the page, past the page and the argument before it, fits 16 bits.
static_assert(sizeof(IndexEntry) <= 40, "an entry stays small");
static_assert(MAX_PAGE + MAX_ARGUMENT <= UINT16_MAX, "an encap's offset fits its field");

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// One line's outcome: an entry, a fault, or nothing (a blank line).
struct LineReading {
    bool has_entry = false;
    IndexEntry entry;
    std::string why;
};

LineReading fault(std::string why)
{
    LineReading reading;
    reading.why = std::move(why);
    return reading;
}

// How much of a line or keyword a message quotes, in characters.
constexpr std::size_t QUOTED_CHARACTERS = 64;

// text, at most most characters of it, as a message shows it: control
// bytes as ^@ ... ^_ and ^?, as terminals show them, so that a NUL cannot
// cut the message nor an escape sequence garble it; a cut marked by "...".
std::string visible(std::string_view text, std::size_t most = QUOTED_CHARACTERS)
{
    std::string shown;
    std::size_t characters = 0;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        const bool starts_character = (byte & 0xC0U) != 0x80U;
        if (starts_character && ++characters > most) {
            return shown + "...";
        }
        if (byte < 0x20U || byte == 0x7FU) {
            shown += '^';
            shown += static_cast<char>(byte ^ 0x40U);
        } else {
            shown += c;
        }
    }
    return shown;
}

std::string quoted(std::string_view text) { return "`" + visible(text) + "'"; }

std::string quoted_char(char c) { return quoted(std::string_view(&c, 1)); }

// The keyword runs to the first argument, blanks left out, and may itself
// begin with the argument's opening character, as makeindex reads it.
std::size_t read_keyword(std::string_view line, const Style& style, std::string& keyword)
{
    std::size_t at = 0;
    for (; at < line.size() && !(line[at] == style.arg_open && !keyword.empty()); ++at) {
        if (!is_blank(line[at])) {
            keyword += line[at];
        }
    }
    return at;
}

// Past the first argument, from after its opening character: braces nest,
// and the escape or the quote makes the next character plain. Returns the
// end, past the closing character, or npos where the line ends first.
std::size_t past_first_argument(std::string_view line, std::size_t at, const Style& style)
{
    int depth = 0;
    for (; at < line.size(); ++at) {
        const char c = line[at];
        if ((c == style.escape || c == style.quote) && at + 1 < line.size()) {
            ++at;
            continue;
        }
        if (c == style.arg_close && depth == 0) {
            return at + 1;
        }
        depth += c == style.arg_open ? 1 : c == style.arg_close ? -1 : 0;
    }
    return std::string_view::npos;
}

// Where a field of the line being read lies in the storage.
struct Span {
    std::size_t start = 0;
    std::size_t size = 0;
};

std::string_view view(const std::vector<char>& storage, Span span) { return {storage.data() + span.start, span.size}; }

// The page, appended to storage: no nesting, blanks only around it.
// Returns the fault, if any.
std::string read_page(std::string_view line, std::size_t at, const Style& style, std::vector<char>& storage,
                      PageReader& pages, IndexEntry& entry)
{
    while (at < line.size() && is_blank(line[at])) {
        ++at;
    }
    const std::size_t start = storage.size();
    std::size_t blanks = 0;
    for (; at < line.size() && line[at] != style.arg_close; ++at) {
        if (is_blank(line[at])) {
            ++blanks;
            continue;
        }
        if (blanks != 0) {
            return "a space within the page";
        }
        storage.push_back(line[at]);
    }
    const std::string_view page = view(storage, {start, storage.size() - start});
    if (at == line.size()) {
        return "the page is not closed on its line";
    }
    if (page.size() > MAX_PAGE) {
        return "the page is longer than " + std::to_string(MAX_PAGE) + " characters";
    }
    entry.page_start = page.data();
    entry.page_size = static_cast<std::uint8_t>(page.size());
    for (++at; at < line.size() && is_blank(line[at]); ++at) {
    }
    if (at < line.size()) {
        return "the stray character " + quoted_char(line[at]) + " after the page";
    }
    return pages.read(page, entry.letters);
}

// The letters babel's German shorthands make ("a is ä, "S is SS), as
// german.ldf and ngerman.ldf declare them; empty where "c is none.
std::string_view shorthand_letters(char c)
{
    static constexpr std::pair<char, std::string_view> LETTERS[] = {
        {'a', "\xC3\xA4"}, {'o', "\xC3\xB6"}, {'u', "\xC3\xBC"}, {'A', "\xC3\x84"}, {'O', "\xC3\x96"},
        {'U', "\xC3\x9C"}, {'e', "\xC3\xAB"}, {'E', "\xC3\x8B"}, {'i', "\xC3\xAF"}, {'I', "\xC3\x8F"},
        {'s', "\xC3\x9F"}, {'z', "\xC3\x9F"}, {'S', "SS"},         {'Z', "SZ"},
    };
    for (const auto& [letter, made] : LETTERS) {
        if (letter == c) {
            return made;
        }
    }
    return {};
}

constexpr char SHORTHAND = '"';
constexpr std::size_t WRITTEN_PLACE = 4;  // bytes before a made text: see EntryLevel

// Splits the first argument into levels, key and text, and the encap; the
// quote makes its next character plain and goes, unless the escape precedes
// it. The fields come in the order they are written to the storage, so each
// one grows at its end until the next begins; where babel's shorthands make
// letters, the key and text made of them follow.
class ArgumentSplitter {
public:
    ArgumentSplitter(const Style& style, ReadOptions options, std::vector<char>& storage,
                     std::vector<EntryLevel>& levels)
        : style_(style),
          options_(options),
          storage_(storage),
          levels_out_(levels),
          // A " that the style makes an operator or the escape is no shorthand.
          shorthands_(options.letter_shorthands && style.level != SHORTHAND && style.actual != SHORTHAND &&
                      style.encap != SHORTHAND && style.escape != SHORTHAND),
          specials_{}
    {
        for (const char c : {style.escape, style.quote, style.level, style.actual, style.encap, SHORTHAND}) {
            specials_[static_cast<unsigned char>(c)] = true;
        }
    }

    [[nodiscard]] std::string split(std::string_view argument, IndexEntry& entry)
    {
        start_line();
        open(levels_[0].key, 0);
        for (std::size_t at = 0; at < argument.size(); ++at) {
            // A run of plain characters goes in one piece.
            std::size_t plain = at;
            while (plain < argument.size() && !specials_[static_cast<unsigned char>(argument[plain])]) {
                ++plain;
            }
            if (plain > at) {
                append(argument.substr(at, plain - at));
                at = plain - 1;
                continue;
            }
            const char c = argument[at];
            // After the escape, " is LaTeX's umlaut (\"u), not babel's.
            const bool shorthand = shorthands_ && c == SHORTHAND && at + 1 < argument.size() &&
                                   (at == 0 || argument[at - 1] != style_.escape);
            const std::string_view made = shorthand ? shorthand_letters(argument[at + 1]) : std::string_view();
            if (c == style_.escape && at + 1 < argument.size() &&
                (argument[at + 1] == style_.quote || argument[at + 1] == style_.escape)) {
                append(argument.substr(at, 2));
                ++at;
            } else if (!made.empty()) {
                append_shorthand(argument.substr(at, 2), made);
                ++at;
            } else if (c == style_.quote && at + 1 < argument.size()) {
                append(argument.substr(++at, 1));
            } else if (std::string why = operator_at(c, at); !why.empty()) {
                return why;
            }
        }
        return finish(entry);
    }

private:
    struct LevelSpans {
        Span key;
        Span text;
        bool has_text = false;
        Span shown;
    };

    // Each level's key and text, then the encap, as numbered for made_.
    static constexpr std::size_t FIELDS = 2 * MAX_LEVELS + 1;

    // One splitter serves every line: its buffers are made once.
    void start_line()
    {
        levels_ = {};
        count_ = 1;
        encap_ = {};
        current_ = nullptr;
        in_encap_ = false;
        field_ = 0;
        for (std::string& made : made_) {
            made.clear();
        }
        has_shorthand_ = {};
    }

    // Acts on c where it is one of the style's operators; the fault, if any.
    std::string operator_at(char c, std::size_t at)
    {
        const bool is_operator = c == style_.level || c == style_.actual || c == style_.encap;
        const bool extra = in_encap_ || (c == style_.level && count_ == MAX_LEVELS) ||
                           (c == style_.actual && levels_[count_ - 1].has_text);
        if (is_operator && extra) {
            return "an extra " + quoted_char(c) + " at position " + std::to_string(at + 1) + " of the first argument";
        }
        if (c == style_.level) {
            open(levels_[count_].key, 2 * count_);
            ++count_;
        } else if (c == style_.actual) {
            levels_[count_ - 1].has_text = true;
            open(levels_[count_ - 1].text, 2 * count_ - 1);
        } else if (c == style_.encap) {
            in_encap_ = true;
            open(encap_, FIELDS - 1);
        } else {
            append(std::string_view(&c, 1));
        }
        return {};
    }

    void open(Span& field, std::size_t number)
    {
        field.start = storage_.size();
        current_ = &field;
        field_ = number;
    }

    void append(std::string_view text)
    {
        storage_.insert(storage_.end(), text.begin(), text.end());
        current_->size += text.size();
        if (shorthands_) {
            made_[field_] += text;
        }
    }

    void append_shorthand(std::string_view written, std::string_view made)
    {
        storage_.insert(storage_.end(), written.begin(), written.end());
        current_->size += written.size();
        made_[field_] += made;
        has_shorthand_[field_] = true;
    }

    Span store(const std::string& text, bool room_before)
    {
        storage_.insert(storage_.end(), room_before ? WRITTEN_PLACE : 0, '\0');
        const Span span{storage_.size(), text.size()};
        storage_.insert(storage_.end(), text.begin(), text.end());
        return span;
    }

    // Where the form as written of a level's made text (or key) lies, in
    // the room kept before that text: see EntryLevel.
    void tell_written_place(const LevelSpans& level)
    {
        const Span& made = level.text.size != 0 ? level.text : level.key;
        const auto offset = static_cast<std::int16_t>(static_cast<std::ptrdiff_t>(level.shown.start) -
                                                      static_cast<std::ptrdiff_t>(made.start));
        const auto size = static_cast<std::uint16_t>(level.shown.size);
        std::memcpy(storage_.data() + made.start - WRITTEN_PLACE, &offset, sizeof offset);
        std::memcpy(storage_.data() + made.start - WRITTEN_PLACE + sizeof offset, &size, sizeof size);
    }

    // A level's key and text become what its shorthands make, after every
    // field as written; the one shown stays as written.
    void use_made_letters()
    {
        for (std::size_t i = 0; i < count_; ++i) {
            LevelSpans& level = levels_[i];
            const bool in_key = has_shorthand_[2 * i];
            const bool in_text = has_shorthand_[2 * i + 1];
            if (level.text.size != 0 ? in_text : in_key) {
                level.shown = level.text.size != 0 ? level.text : level.key;
            }
            // The one shown keeps room before it to tell where its form as written lies.
            const bool shown_made = level.shown.size != 0;
            if (in_key) {
                level.key = store(made_[2 * i], shown_made && level.text.size == 0);
            }
            if (in_text) {
                level.text = store(made_[2 * i + 1], shown_made);
            }
        }
    }

    // Blanks around the field go, and runs of them within become one space.
    void compress(Span& field)
    {
        char* const bytes = storage_.data() + field.start;
        std::size_t kept = 0;
        bool blank = false;
        for (std::size_t at = 0; at < field.size; ++at) {
            const char c = bytes[at];
            if (is_blank(c)) {
                blank = true;
                continue;
            }
            if (blank && kept != 0) {
                bytes[kept++] = ' ';
            }
            blank = false;
            bytes[kept++] = c;
        }
        field.size = kept;
    }

    // Empty levels may only trail, and are dropped; an empty text is none.
    std::string finish(IndexEntry& entry)
    {
        if (shorthands_) {
            use_made_letters();
        }
        if (options_.compress_blanks) {
            for (std::size_t i = 0; i < count_; ++i) {
                compress(levels_[i].key);
                compress(levels_[i].text);
                compress(levels_[i].shown);
            }
            compress(encap_);
        }
        while (count_ > 1 && levels_[count_ - 1].key.size == 0 && levels_[count_ - 1].text.size == 0) {
            --count_;
        }
        for (std::size_t i = 0; i < count_; ++i) {
            if (levels_[i].key.size == 0) {
                return "an empty level or sort key";
            }
        }
        const std::size_t first = levels_out_.size();
        for (std::size_t i = 0; i < count_; ++i) {
            const LevelSpans& level = levels_[i];
            const bool written_apart = level.shown.size != 0;
            if (written_apart) {
                tell_written_place(level);
            }
            levels_out_.emplace_back(view(storage_, level.key), view(storage_, level.text), written_apart);
        }
        entry.first_level = levels_out_.data() + first;
        entry.level_count = static_cast<std::uint8_t>(count_);
        std::string_view encap = view(storage_, encap_);
        if (!encap.empty() && encap[0] == style_.range_open) {
            entry.range = RangeMark::open;
        } else if (!encap.empty() && encap[0] == style_.range_close) {
            entry.range = RangeMark::close;
        }
        if (entry.range != RangeMark::none) {
            encap.remove_prefix(1);
        }
        entry.set_encap(encap);
        return {};
    }

    const Style& style_;
    ReadOptions options_;
    std::vector<char>& storage_;
    std::vector<EntryLevel>& levels_out_;
    std::array<LevelSpans, MAX_LEVELS> levels_{};
    std::size_t count_ = 1;
    Span encap_;
    Span* current_ = nullptr;
    bool in_encap_ = false;
    bool shorthands_;
    std::array<bool, 256> specials_;  // the characters that are more than themselves
    std::size_t field_ = 0;
    std::array<std::string, FIELDS> made_;  // each field with the shorthands' letters, where shorthands_
    std::array<bool, FIELDS> has_shorthand_{};
};

// Reads lines into entries whose texts and levels are views into storage
// and levels, with buffers that serve every line.
class LineReader {
public:
    LineReader(const Style& style, ReadOptions options, std::vector<char>& storage, std::vector<EntryLevel>& levels)
        : style_(style), options_(options), storage_(storage), levels_(levels)
    {
    }

    [[nodiscard]] LineReading read(std::string_view line)
    {
        if (is_comment(line)) {
            return {};
        }
        std::size_t at = past_keyword(line);
        if (at == line.size()) {
            return keyword_.empty() ? LineReading{} : fault("the line ends before the two arguments");
        }
        if (keyword_ != style_.keyword) {
            return fault("unknown keyword " + quoted(keyword_));
        }
        const std::size_t argument_start = at + 1;
        at = past_first_argument(line, argument_start, style_);
        if (at == std::string_view::npos) {
            return fault("the first argument is not closed on its line");
        }
        const std::string_view argument = line.substr(argument_start, at - 1 - argument_start);
        if (argument.size() > MAX_ARGUMENT) {
            return fault("the first argument is longer than " + std::to_string(MAX_ARGUMENT) + " characters");
        }
        while (at < line.size() && is_blank(line[at])) {
            ++at;
        }
        if (at == line.size()) {
            return fault("the line ends before the second argument");
        }
        if (line[at] != style_.arg_open) {
            return fault("the stray character " + quoted_char(line[at]) + " before the second argument");
        }
        LineReading reading;
        if (std::string why = read_page(line, at + 1, style_, storage_, pages_, reading.entry); !why.empty()) {
            return fault(why);
        }
        if (std::string why = splitter_.split(argument, reading.entry); !why.empty()) {
            return fault(why);
        }
        reading.has_entry = true;
        pages_.accept();
        return reading;
    }

private:
    // Past the keyword, read into keyword_. A line that begins with the
    // style's keyword and the argument's opening character, as LaTeX writes
    // every line, is seen to at once where nothing in the keyword would
    // make read_keyword read it otherwise.
    std::size_t past_keyword(std::string_view line)
    {
        const std::string& keyword = style_.keyword;
        if (plain_keyword_ && line.size() > keyword.size() && line[keyword.size()] == style_.arg_open &&
            line.compare(0, keyword.size(), keyword) == 0) {
            keyword_ = keyword;
            return keyword.size();
        }
        keyword_.clear();
        return read_keyword(line, style_, keyword_);
    }

    // A TeX comment, as upmendex's own indexes begin with one; unless the
    // keyword itself is one.
    [[nodiscard]] bool is_comment(std::string_view line) const
    {
        const std::size_t first = line.find_first_not_of(" \t");
        return first != std::string_view::npos && line[first] == '%' && style_.keyword.rfind('%', 0) != 0;
    }

    const Style& style_;
    ReadOptions options_;
    std::vector<char>& storage_;
    std::vector<EntryLevel>& levels_;
    const bool plain_keyword_ = !style_.keyword.empty() && style_.keyword.find_first_of(" \t") == std::string::npos &&
                                style_.keyword.find(style_.arg_open, 1) == std::string::npos;
    std::string keyword_;
    PageReader pages_{style_};
    ArgumentSplitter splitter_{style_, options_, storage_, levels_};
};

// The length of the lines that may hold a shorthand.
std::size_t shorthand_room(std::string_view text)
{
    std::size_t room = 0;
    for (std::size_t at = text.find(SHORTHAND); at != std::string_view::npos; at = text.find(SHORTHAND, at)) {
        const std::size_t start = text.rfind('\n', at) + 1;  // 0 for the first line
        at = std::min(text.find('\n', at), text.size());
        room += at - start;
    }
    return room;
}

}  // namespace

std::string RejectedLine::described() const { return why + ", in " + text; }

std::string RejectedLine::message() const { return file + ":" + std::to_string(line) + ": " + described(); }

IndexReading read_index(std::string_view text, std::string_view file, const Style& style, ReadOptions options)
{
    IndexReading reading;
    // A line's fields are never longer than the line, nor the letters its
    // shorthands make longer than them, so the storage, once reserved, never
    // moves the bytes that entries view; nor do the levels.
    reading.storage.reserve(file.size() + 1 + text.size() + (options.letter_shorthands ? shorthand_room(text) : 0));
    reading.storage.insert(reading.storage.end(), file.begin(), file.end());
    reading.storage.push_back('\0');
    const char* const file_name = reading.storage.data();
    // A line makes one entry at most, of three levels at most.
    const std::size_t lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    reading.entries.reserve(lines);
    reading.levels.reserve(lines * MAX_LEVELS);
    LineReader reader(style, options, reading.storage, reading.levels);
    std::string returnless;
    const bool has_returns = text.find('\r') != std::string_view::npos;
    std::size_t number = 0;
    for (std::size_t start = 0; start < text.size();) {
        if (stop_at(options.stopped, number)) {
            reading.stopped = true;
            return reading;
        }
        std::size_t end = text.find('\n', start);
        end = end == std::string_view::npos ? text.size() : end;
        ++number;
        std::string_view line = text.substr(start, end - start);
        // Carriage returns, which makeindex passes over.
        if (has_returns && line.find('\r') != std::string_view::npos) {
            returnless.clear();
            std::copy_if(line.begin(), line.end(), std::back_inserter(returnless), [](char c) { return c != '\r'; });
            line = returnless;
        }
        const std::size_t stored = reading.storage.size();
        LineReading read = reader.read(line);
        if (read.has_entry) {
            read.entry.file_name = file_name;
            read.entry.line = static_cast<std::uint32_t>(std::min<std::size_t>(number, UINT32_MAX));
            reading.entries.push_back(read.entry);
        } else {
            reading.storage.resize(stored);
            if (!read.why.empty()) {
                // A reason may hold what the line does, such as a page.
                reading.rejected.push_back({std::string(file), number, visible(read.why, read.why.size()), quoted(line)});
            }
        }
        start = end + 1;
    }
    return reading;
}

}  // namespace tavlon::engine
