// sort_floor INDEX.idx OUTPUT.ind: the least work a sorter of a UTF-8 index
// does, timed beside tavlon-makeindex as the floor it is held to. It reads
// the file whole, parses \indexentry{KEY}{PAGE} lines (levels at '!', the
// printed text after '@'), makes one ICU sort key per level (Russian,
// numbers by value), sorts, and writes \item lines with their pages. None
// of makeindex's other rules: no quote character, ranges, encapsulators,
// letter groups or styles.
#include <unicode/ucol.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace {

// Matches the three item commands, and split_levels refuses a fourth level.
constexpr int max_levels = 3;

// Offsets into the input rather than pointers: an entry takes 56 bytes.
struct Span {
    // Counts bytes from the start of Input::bytes; 32 bits are enough because read_whole refuses
    // files of UINT32_MAX bytes or more.
    std::uint32_t offset = 0;
    std::uint32_t size = 0;
};

struct Entry {
    std::uint32_t key = 0;                  // where its keys begin in the key store
    std::uint32_t key_end[max_levels] = {}; // each level's key ends here, from key
    // Each level's printed text; it equals that level's sort span when the level has no '@'.
    Span actual[max_levels];
    Span page;
    // Value of the page's leading digits, 0 when there are none (for example "iv").
    std::uint32_t page_number = 0;
    // At least 1 after a successful parse, because split_levels always closes a final level at the
    // end of the key.
    std::uint32_t levels = 0;
};

struct Input {
    std::unique_ptr<char[]> bytes;
    std::size_t size = 0;
    std::string_view text(Span span) const { return {bytes.get() + span.offset, span.size}; }
};

Span span(std::size_t begin, std::size_t end)
{
    // The casts fit because offsets are bounded by the input size, which read_whole caps.
    return {static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(end - begin)};
}

bool fail(const char* what, const char* why)
{
    // Always returns false, so callers can write "return fail(...)" or "ok || fail(...)".
    static_cast<void>(std::fprintf(stderr, "sort_floor: %s: %s\n", what, why));
    return false;
}

bool read_whole(const char* path, Input& input)
{
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr)
        return fail(path, std::strerror(errno));
    // The size comes from seeking to the end; a failed seek, or ftell's own -1, lands on the
    // refusal below.
    const long size = std::fseek(file, 0, SEEK_END) == 0 ? std::ftell(file) : -1;
    if (size < 0 || static_cast<unsigned long>(size) >= UINT32_MAX || std::fseek(file, 0, SEEK_SET) != 0) {
        static_cast<void>(std::fclose(file));
        return fail(path, "not a file under 4 GiB");
    }
    input.size = static_cast<std::size_t>(size);
    input.bytes.reset(new char[input.size + 1]);
    const bool complete = std::fread(input.bytes.get(), 1, input.size, file) == input.size;
    static_cast<void>(std::fclose(file));
    return complete || fail(path, "could not read it whole");
}

// The offset of the brace closing the one before from, or end.
std::size_t closing_brace(std::string_view text, std::size_t from)
{
    // Starts at depth 1 because the opening brace lies before from. For "a{b}c}" the inner pair
    // takes depth to 2 and back to 1, and the '}' at offset 5 is returned. A newline stops the
    // scan, so an entry never spans lines.
    int depth = 1;
    for (std::size_t i = from; i < text.size(); ++i) {
        if (text[i] == '{')
            ++depth;
        else if (text[i] == '}' && --depth == 0)
            return i;
        else if (text[i] == '\n')
            break;
    }
    return text.size();
}

std::uint32_t number(std::string_view page)
{
    std::uint32_t value = 0;
    for (char c : page) {
        if (c < '0' || c > '9')
            break;
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
    }
    return value;
}

class Keys {
public:
    // Borrows the collator; main opens and closes it.
    explicit Keys(UCollator* collator) : collator_(collator) {}

    // Appends the sort key of the UTF-8 text; false when it is not UTF-8.
    bool append(std::string_view text, std::vector<std::uint8_t>& store)
    {
        // UTF-16 needs no more units than UTF-8 has bytes; the extra unit leaves room for a
        // terminator.
        if (units_.size() < text.size() + 1)
            units_.resize(text.size() + 1);
        int32_t length = 0;
        UErrorCode status = U_ZERO_ERROR;
        u_strFromUTF8(units_.data(), static_cast<int32_t>(units_.size()), &length, text.data(),
                      static_cast<int32_t>(text.size()), &status);
        if (U_FAILURE(status))
            return false;
        // The first try uses the current buffer. ucol_getSortKey returns the full length the key
        // needs, so a longer key grows the buffer to twice that and is made again.
        int32_t needed = ucol_getSortKey(collator_, units_.data(), length, key_.data(),
                                         static_cast<int32_t>(key_.size()));
        if (static_cast<std::size_t>(needed) > key_.size()) {
            key_.resize(static_cast<std::size_t>(needed) * 2);
            needed = ucol_getSortKey(collator_, units_.data(), length, key_.data(), static_cast<int32_t>(key_.size()));
        }
        // Copies the key together with its closing zero byte, which Order depends on.
        store.insert(store.end(), key_.data(), key_.data() + needed);
        return true;
    }

private:
    UCollator* collator_;
    std::vector<UChar> units_;
    std::vector<std::uint8_t> key_ = std::vector<std::uint8_t>(256);
};

// Splits KEY into levels at '!' and each level at its first '@', outside braces.
bool split_levels(const Input& input, Span key, Entry& entry, Span* sort)
{
    const std::string_view text = input.text(key);
    std::size_t start = 0;
    std::size_t at = std::string_view::npos;
    int depth = 0;
    // Runs one position past the end and treats it as '!', so the last level is closed like the
    // others.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        const char c = i < text.size() ? text[i] : '!';
        if (c == '{' || c == '}') {
            // Brace depth keeps '!' and '@' inside braces as plain text.
            depth += c == '{' ? 1 : -1;
        } else if (c == '@' && depth == 0 && at == std::string_view::npos) {
            at = i;
        } else if (c == '!' && (depth == 0 || i == text.size())) {
            if (entry.levels == max_levels)
                return false;
            const bool given = at != std::string_view::npos;
            // For "b@B!c", level 0 sorts by "b" and prints "B", while level 1 sorts and prints
            // "c".
            sort[entry.levels] = span(key.offset + start, key.offset + (given ? at : i));
            entry.actual[entry.levels] = given ? span(key.offset + at + 1, key.offset + i) : sort[entry.levels];
            ++entry.levels;
            start = i + 1;
            at = std::string_view::npos;
        }
    }
    return true;
}

// The entry whose key begins at key_start, just after \indexentry{.
bool parse_entry(const Input& input, std::size_t key_start, Keys& keys, std::vector<std::uint8_t>& store, Entry& entry)
{
    const std::string_view text(input.bytes.get(), input.size);
    // Both calls stop at a newline, so the page has to sit on the same line, directly after the
    // key's closing brace.
    const std::size_t key_end = closing_brace(text, key_start);
    const std::size_t page_end =
        key_end + 1 < text.size() && text[key_end + 1] == '{' ? closing_brace(text, key_end + 2) : text.size();
    // Also covers an unclosed key: key_end is then the text size, so page_end becomes the text
    // size as well.
    if (page_end == text.size())
        return fail("entry", "not \\indexentry{KEY}{PAGE}");
    Span sort[max_levels];
    if (!split_levels(input, span(key_start, key_end), entry, sort))
        return fail("entry", "more than three levels");
    // entry.key_end values are cumulative offsets from entry.key. Keys of 5 and 7 bytes give {5,
    // 12}.
    entry.key = static_cast<std::uint32_t>(store.size());
    for (std::uint32_t level = 0; level < entry.levels; ++level) {
        if (!keys.append(input.text(sort[level]), store))
            return fail("entry", "not UTF-8");
        entry.key_end[level] = static_cast<std::uint32_t>(store.size() - entry.key);
    }
    entry.page = span(key_end + 2, page_end);
    entry.page_number = number(input.text(entry.page));
    return true;
}

bool parse(const Input& input, Keys& keys, std::vector<Entry>& entries, std::vector<std::uint8_t>& store)
{
    static constexpr std::string_view command = "\\indexentry{";
    const std::string_view text(input.bytes.get(), input.size);
    // The next line begins after the next newline; when there is none, min yields the text size
    // and the +1 ends the loop.
    for (std::size_t line = 0; line < text.size(); line = std::min(text.find('\n', line), text.size()) + 1) {
        // Lines that do not start with the command are skipped without a message.
        if (text.compare(line, command.size(), command) != 0)
            continue;
        Entry entry;
        if (!parse_entry(input, line + command.size(), keys, store, entry))
            return false;
        entries.push_back(entry);
    }
    return true;
}

// ICU's keys end in a zero byte and hold none before it, so the levels'
// keys one after another compare as the levels do, a parent first.
struct Order {
    const Input& input;
    const std::vector<std::uint8_t>& store;

    int compare_keys(const Entry& a, const Entry& b) const
    {
        // The combined length of every level's key.
        const std::uint32_t a_size = a.key_end[a.levels - 1];
        const std::uint32_t b_size = b.key_end[b.levels - 1];
        const int by_bytes = std::memcmp(store.data() + a.key, store.data() + b.key, std::min(a_size, b_size));
        // When one entry's keys are a prefix of the other's, the shorter sorts first, so a parent
        // precedes its subentries.
        return by_bytes != 0 ? by_bytes : (a_size < b_size ? -1 : a_size > b_size);
    }

    bool operator()(const Entry& a, const Entry& b) const
    {
        if (const int keys = compare_keys(a, b); keys != 0)
            return keys < 0;
        // Reached only when all key bytes match. Each key holds exactly one zero byte, so both
        // entries then have the same number of levels. Ties fall to the printed text, level by
        // level.
        for (std::uint32_t level = 0; level < a.levels; ++level) {
            if (const int actual = input.text(a.actual[level]).compare(input.text(b.actual[level])); actual != 0)
                return actual < 0;
        }
        // Then by page value, then by the page's bytes, so "iv" and "v", both 0, are ordered as
        // text.
        if (a.page_number != b.page_number)
            return a.page_number < b.page_number;
        return input.text(a.page) < input.text(b.page);
    }
};

// How many levels, from the first, a and b share.
std::uint32_t shared_levels(const Input& input, const std::vector<std::uint8_t>& store, const Entry& a, const Entry& b)
{
    std::uint32_t level = 0;
    for (; level < std::min(a.levels, b.levels); ++level) {
        // Equal cumulative ends and bytes mean every sort key up to and including this level
        // matches.
        if (a.key_end[level] != b.key_end[level] ||
            std::memcmp(store.data() + a.key, store.data() + b.key, a.key_end[level]) != 0 ||
            input.text(a.actual[level]) != input.text(b.actual[level]))
            break;
    }
    return level;
}

std::string_view item_command(std::uint32_t level)
{
    static constexpr std::string_view commands[max_levels] = {"  \\item ", "    \\subitem ", "      \\subsubitem "};
    // level must be below max_levels.
    return commands[level];
}

void write_index(const Input& input, const std::vector<std::uint8_t>& store, const std::vector<Entry>& entries,
                 std::vector<char>& out)
{
    const auto add = [&out](std::string_view text) { out.insert(out.end(), text.begin(), text.end()); };
    add("\\begin{theindex}\n");
    const Entry* previous = nullptr;
    for (const Entry& entry : entries) {
        // The first entry shares nothing, so its heading is written in full; previous->levels is
        // read only when shared equals entry.levels, which is at least 1, so the null case never
        // reaches it.
        const std::uint32_t shared = previous == nullptr ? 0 : shared_levels(input, store, *previous, entry);
        // The same item at every level adds just its page. An identical page is dropped, and the
        // sort makes such duplicates adjacent.
        if (shared == entry.levels && shared == previous->levels) {
            if (entry.page_number != previous->page_number || input.text(entry.page) != input.text(previous->page)) {
                add(", ");
                add(input.text(entry.page));
            }
        } else {
            // Opens headings from the first level that differs: after "a!b", the entry "a!c"
            // writes only "\subitem c" and its page.
            for (std::uint32_t level = shared; level < entry.levels; ++level) {
                add("\n");
                add(item_command(level));
                add(input.text(entry.actual[level]));
            }
            add(", ");
            add(input.text(entry.page));
        }
        previous = &entry;
    }
    add("\n\n\\end{theindex}\n");
}

bool write_whole(const char* path, const std::vector<char>& out)
{
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr)
        return fail(path, std::strerror(errno));
    const bool written = std::fwrite(out.data(), 1, out.size(), file) == out.size();
    // The file is closed even after a short write, and both the write and the close have to
    // succeed.
    return (std::fclose(file) == 0 && written) || fail(path, "could not write it");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        static_cast<void>(std::fputs("usage: sort_floor INDEX.idx OUTPUT.ind\n", stderr));
        return 2;
    }
    Input input;
    if (!read_whole(argv[1], input))
        return 1;
    UErrorCode status = U_ZERO_ERROR;
    // The "ru" collator, with numeric collation turned on below, makes "2" sort before "10".
    // Status is checked once, after both calls; ICU calls do nothing when status already holds a
    // failure.
    UCollator* collator = ucol_open("ru", &status);
    ucol_setAttribute(collator, UCOL_NUMERIC_COLLATION, UCOL_ON, &status);
    if (U_FAILURE(status)) {
        fail("ICU's Russian collation", u_errorName(status));
        return 1;
    }
    Keys keys(collator);
    std::vector<Entry> entries;
    // One more than the newline count is an upper bound on entries, since each entry takes a line.
    entries.reserve(static_cast<std::size_t>(std::count(input.bytes.get(), input.bytes.get() + input.size, '\n')) + 1);
    std::vector<std::uint8_t> store;
    if (!parse(input, keys, entries, store))
        return 1;
    std::sort(entries.begin(), entries.end(), Order{input, store});
    std::vector<char> out;
    out.reserve(input.size + 64);
    write_index(input, store, entries, out);
    // Keys is no longer used after write_index, so closing here leaves only the file write.
    ucol_close(collator);
    return write_whole(argv[2], out) ? 0 : 1;
}
