#include "index_sort.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <iterator>
#include <string_view>
#include <utility>

#include "index_heading.h"
#include "same_entries.h"

namespace tavlon::engine {
namespace {

constexpr std::size_t MAX_LEVELS = 3;

struct AttributeValue {
    std::string_view name;
    int attribute;
    std::string_view value_name;
    int value;
};

// upmendex's icu_attributes words: "name:value", blank-separated.
constexpr AttributeValue ATTRIBUTE_VALUES[] = {
    {"alternate", icu::ALTERNATE_HANDLING, "shifted", icu::SHIFTED},
    {"alternate", icu::ALTERNATE_HANDLING, "non-ignorable", icu::NON_IGNORABLE},
    {"strength", icu::STRENGTH, "primary", icu::PRIMARY},
    {"strength", icu::STRENGTH, "secondary", icu::SECONDARY},
    {"strength", icu::STRENGTH, "tertiary", icu::TERTIARY},
    {"strength", icu::STRENGTH, "quaternary", icu::QUATERNARY},
    {"strength", icu::STRENGTH, "identical", icu::IDENTICAL},
    {"case-first", icu::CASE_FIRST, "upper-first", icu::UPPER_FIRST},
    {"case-first", icu::CASE_FIRST, "lower-first", icu::LOWER_FIRST},
    {"case-first", icu::CASE_FIRST, "off", icu::OFF},
    {"french-collation", icu::FRENCH_COLLATION, "on", icu::ON},
    {"french-collation", icu::FRENCH_COLLATION, "off", icu::OFF},
    {"case-level", icu::CASE_LEVEL, "on", icu::ON},
    {"case-level", icu::CASE_LEVEL, "off", icu::OFF},
    {"normalization-mode", icu::NORMALIZATION_MODE, "on", icu::ON},
    {"normalization-mode", icu::NORMALIZATION_MODE, "off", icu::OFF},
    {"numeric-ordering", icu::NUMERIC_COLLATION, "on", icu::ON},
    {"numeric-ordering", icu::NUMERIC_COLLATION, "off", icu::OFF},
    {"hiragana-quaternary-mode", icu::HIRAGANA_QUATERNARY_MODE, "on", icu::ON},
    {"hiragana-quaternary-mode", icu::HIRAGANA_QUATERNARY_MODE, "off", icu::OFF},
};

// An entry's sort key: for each level its class rank and ICU's key of the
// key, ended by a zero, which ICU's keys never hold; entries compare as byte
// strings, fewer levels first. Where a level's bytes are equal, its text
// (the key where it has none) settles the rest, in ICU's order and then by
// its bytes (shared_levels): equal keys with texts that differ are few, and
// their ICU keys would double the work and the memory.
constexpr char FIELD_END = '\0';

// Where an entry's key lies among all of them, and its first bytes, which
// settle most comparisons without a look at the rest; entry breaks full ties.
struct SortKey {
    std::uint64_t head = 0;
    std::size_t offset = 0;
    std::uint32_t size = 0;
    std::uint32_t entry = 0;
};

// The first eight bytes of key, no further than its first level's ICU key,
// as a number that orders as they do: heads that differ order their
// entries whatever their texts.
std::uint64_t head_of(std::string_view key)
{
    const std::size_t end = std::min(key.find(FIELD_END, 1), key.size());
    std::uint64_t head = 0;
    for (std::size_t i = 0; i < sizeof head; ++i) {
        head = head << 8U | (i < end ? static_cast<unsigned char>(key[i]) : 0U);
    }
    return head;
}

std::string_view level_text(const EntryLevel& level) { return level.has_text() ? level.text() : level.key(); }

std::string_view level_shown(const EntryLevel& level) { return level.shown().empty() ? level_text(level) : level.shown(); }

// A heading that ends at a comma comes before the longer ones that begin
// with it, "Smith, J." before "Smith J." and "Smith-Jones", as editors and
// makeindex's byte order have it, where ICU's root puts the blank and the
// hyphen first. A tab is the first of ICU's blanks, and the comma sorts as
// one: the locale's own collator stays as it is, where rules laid over it
// would cost a second for Japanese.
std::string_view comma_first(std::string_view text, std::string& buffer)
{
    if (text.find(',') == std::string_view::npos) {
        return text;
    }
    buffer.assign(text);
    std::replace(buffer.begin(), buffer.end(), ',', '\t');
    return buffer;
}

class KeyMaker {
public:
    KeyMaker(const Collation& collation, Headings& headings, const ClassOrder& order, bool letter_ordering)
        : collation_(collation), headings_(headings), order_(order), letter_ordering_(letter_ordering)
    {
    }

    // Appends the entry's key to keys; the heading of its first level.
    const Headings::First& append(const IndexEntry& entry, std::string& keys)
    {
        const Headings::First* first = nullptr;
        for (std::size_t i = 0; i < std::min(entry.levels().size(), MAX_LEVELS); ++i) {
            const EntryLevel& level = entry.levels()[i];
            std::string_view sorted = level.key();
            if (letter_ordering_) {
                blankless_.clear();
                std::copy_if(sorted.begin(), sorted.end(), std::back_inserter(blankless_),
                             [](char c) { return c != ' '; });
                sorted = blankless_;
            }
            const std::size_t rank_at = keys.size();
            keys += '\0';  // the class's rank, once the key tells the class
            const std::size_t key_start = keys.size();
            collation_.append_sort_key(comma_first(sorted, commaless_), keys);
            const std::size_t key_size = keys.size() - key_start;
            // The first level's heading opens the entry's group; the others tell their class alone.
            if (first == nullptr) {
                first = &headings_.of(sorted, primary_of(std::string_view(keys).substr(key_start, key_size)));
            }
            const KeyClass key_class = i == 0 ? first->key_class : headings_.class_of_key(sorted);
            keys[rank_at] = static_cast<char>(order_.rank[static_cast<std::size_t>(key_class)]);
            keys += FIELD_END;
        }
        return *first;
    }

private:
    const Collation& collation_;
    Headings& headings_;
    const ClassOrder& order_;
    bool letter_ordering_;
    std::string blankless_;  // reused between levels
    std::string commaless_;
};

// More than the entries' keys take as a rule (about four bytes for a byte
// of key), so that they are laid out once; only the part they fill is ever
// touched, and keys that take more still fit, after a copy.
std::size_t keys_bound(const std::vector<IndexEntry>& entries)
{
    constexpr std::size_t PER_BYTE = 6;
    constexpr std::size_t PER_LEVEL = 24;
    std::size_t size = 0;
    for (const IndexEntry& entry : entries) {
        for (const EntryLevel& level : entry.levels()) {
            size += PER_LEVEL + PER_BYTE * (level.key().size() + level.text().size());
        }
    }
    return size;
}

// The length of the level at the start of key, up to the level after it.
std::size_t level_size(std::string_view key)
{
    // A few dozen bytes: a plain loop beats a call to memchr.
    std::size_t at = 1;  // past the rank, which may be a zero
    while (key[at] != FIELD_END) {
        ++at;
    }
    return at + 1;
}

// What merging asks of an entry, kept in sorted order so that it is not
// looked up out of order.
struct Placed {
    const Headings::First* first = nullptr;
    std::uint32_t entry = 0;
    std::uint8_t levels = 0;
    std::uint8_t shared = 0;  // levels that are one item with the entry's before
};

// How many levels from the first the keys a and b of entries ea and eb
// hold equal, byte for byte and in their texts, up to where they differ
// (none when they do not). Such levels are one item: keys equal to ICU
// with the same text merge, texts that differ in bytes only stay apart.
// The order of the two, where they differ: <0, 0, >0.
struct SharedLevels {
    std::uint8_t levels = 0;
    int order = 0;
    bool by_texts = false;  // the keys of one level are equal and its texts are not
};

// Texts in ICU's order, a comma before the rest as in the keys.
class TextOrder {
public:
    explicit TextOrder(const Collation& collation) : collation_(collation) {}

    int operator()(std::string_view a, std::string_view b)
    {
        return collation_.compare(comma_first(a, a_), comma_first(b, b_));
    }

private:
    const Collation& collation_;
    std::string a_;
    std::string b_;
};

SharedLevels shared_levels(std::string_view a, std::string_view b, const IndexEntry& ea, const IndexEntry& eb,
                           TextOrder& text_order)
{
    SharedLevels shared;
    std::size_t at = 0;
    for (; at < a.size() && at < b.size(); ++shared.levels) {
        const std::size_t size = level_size(a.substr(at));
        shared.order = a.compare(at, size, b, at, size);
        if (shared.order != 0) {
            return shared;  // the levels differ in their keys, which decide
        }
        const std::string_view text_a = level_text(ea.levels()[shared.levels]);
        const std::string_view text_b = level_text(eb.levels()[shared.levels]);
        if (text_a != text_b) {
            shared.by_texts = true;
            shared.order = text_order(text_a, text_b);
            shared.order = shared.order != 0 ? shared.order : text_a.compare(text_b);
            return shared;
        }
        at += size;
    }
    shared.order = a.size() == b.size() ? 0 : at == a.size() ? -1 : 1;  // fewer levels first
    return shared;
}

bool is_symbol(KeyClass key_class)
{
    return key_class == KeyClass::symbols || key_class == KeyClass::numbers;
}

// Symbols and numbers side by side in the class order share one group, as
// upmendex's default symbol_flag has it; its symbol_flag 2 keeps them apart.
bool same_group(const Headings::First& a, const Headings::First& b, const ClassOrder& order, bool numbers_apart)
{
    if (is_symbol(a.key_class) || is_symbol(b.key_class)) {
        return is_symbol(a.key_class) && is_symbol(b.key_class) && (!numbers_apart || a.key_class == b.key_class);
    }
    const auto rank = [&order](const Headings::First& first) {
        return order.rank[static_cast<std::size_t>(first.key_class)];
    };
    return rank(a) == rank(b) && a.group == b.group;
}

PageRef ref_of(const IndexEntry& entry)
{
    return {entry.page(), entry.letters, entry.encap(), entry.range, entry.file(), entry.line};
}

// Warnings in the order of the lines they name.
void order_warnings(std::vector<PageWarning>& warnings, const std::vector<IndexEntry>& entries)
{
    if (warnings.empty()) {
        return;
    }
    std::map<std::pair<std::string_view, std::size_t>, std::size_t> input_order;
    for (const PageWarning& warning : warnings) {
        input_order.emplace(std::make_pair(std::string_view(warning.file), warning.line), entries.size());
    }
    for (std::size_t i = entries.size(); i-- > 0;) {
        if (const auto found = input_order.find({entries[i].file(), entries[i].line}); found != input_order.end()) {
            found->second = i;
        }
    }
    std::vector<std::size_t> positions;
    positions.reserve(warnings.size());
    for (const PageWarning& warning : warnings) {
        positions.push_back(input_order.at({warning.file, warning.line}));
    }
    std::vector<std::pair<std::size_t, PageWarning>> placed;
    placed.reserve(warnings.size());
    for (std::size_t i = 0; i < warnings.size(); ++i) {
        placed.emplace_back(positions[i], std::move(warnings[i]));
    }
    std::stable_sort(placed.begin(), placed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < placed.size(); ++i) {
        warnings[i] = std::move(placed[i].second);
    }
}

// Ukrainian and Belarusian dictionaries pass over the apostrophe in all its
// forms (', U+2019, U+02BC): м'ята among мят-.
constexpr char APOSTROPHE_IGNORED[] = "&[last tertiary ignorable]=''=\xE2\x80\x99=\xCA\xBC";

bool is_language(std::string_view locale, std::string_view language)
{
    return locale.rfind(language, 0) == 0 &&
           (locale.size() == language.size() || std::string_view("_-@").find(locale[language.size()]) !=
                                                    std::string_view::npos);
}

SortedIndex given_up()
{
    SortedIndex index;
    index.stopped = true;
    return index;
}

// Sorted in runs that are then merged, a pair at a time, so that a request
// to stop is seen between them; before is a strict total order, so the
// result is the one std::sort gives. False: given up.
template <typename Before>
bool sort_unless_stopped(std::vector<SortKey>& keys, const Before& before, StopCheck stopped)
{
    constexpr std::size_t RUN = std::size_t{1} << 16;
    const auto at = [&keys](std::size_t i) { return keys.begin() + static_cast<std::ptrdiff_t>(std::min(i, keys.size())); };
    for (std::size_t start = 0; start < keys.size(); start += RUN) {
        std::sort(at(start), at(start + RUN), before);
        if (stopped != nullptr && stopped()) {
            return false;
        }
    }
    for (std::size_t width = RUN; width < keys.size(); width *= 2) {
        for (std::size_t start = 0; start + width < keys.size(); start += 2 * width) {
            std::inplace_merge(at(start), at(start + width), at(start + 2 * width), before);
            if (stopped != nullptr && stopped()) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

CollationChoice collation_of(const Style& style)
{
    CollationChoice choice;
    choice.settings.locale = style.icu_locale;
    // The style's own rules and attributes come last, to undo these.
    if (is_language(style.icu_locale, "uk") || is_language(style.icu_locale, "be")) {
        choice.settings.rules = APOSTROPHE_IGNORED;
    }
    choice.settings.rules += style.icu_rules;
    // Numbers by their value, as makeindex and books have them: 9 before 10.
    choice.settings.attributes.emplace_back(icu::NUMERIC_COLLATION, icu::ON);
    std::string_view words = style.icu_attributes;
    while (!words.empty()) {
        const std::size_t start = words.find_first_not_of(' ');
        if (start == std::string_view::npos) {
            break;
        }
        words.remove_prefix(start);
        const std::string_view word = words.substr(0, words.find(' '));
        words.remove_prefix(word.size());
        const std::size_t colon = word.find(':');
        const auto* found = std::find_if(std::begin(ATTRIBUTE_VALUES), std::end(ATTRIBUTE_VALUES), [&](const auto& a) {
            return colon != std::string_view::npos && word.substr(0, colon) == a.name &&
                   word.substr(colon + 1) == a.value_name;
        });
        if (found == std::end(ATTRIBUTE_VALUES)) {
            choice.problem = "icu_attributes: \"" + std::string(word) + "\" is no ICU attribute";
        } else {
            choice.settings.attributes.emplace_back(found->attribute, found->value);
        }
    }
    if (const std::string problem = class_order(style.character_order).problem; !problem.empty()) {
        choice.problem = problem;
    }
    return choice;
}

namespace {

// Each entry's sort key into keys, with its heading and its levels' count;
// the lines of one entry share the first one's key. False: given up.
bool make_keys(const std::vector<IndexEntry>& entries, KeyMaker& maker, StopCheck stopped, std::string& keys,
               std::vector<SortKey>& sorted, std::vector<const Headings::First*>& firsts,
               std::vector<std::uint8_t>& level_counts)
{
    SameEntries same(entries);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (stop_at(stopped, i)) {
            return false;
        }
        if (const std::uint32_t first = same.first_like(static_cast<std::uint32_t>(i)); first != i) {
            firsts[i] = firsts[first];
            level_counts[i] = level_counts[first];
            sorted[i] = sorted[first];
            sorted[i].entry = static_cast<std::uint32_t>(i);
            continue;
        }
        const std::size_t offset = keys.size();
        firsts[i] = &maker.append(entries[i], keys);
        level_counts[i] = static_cast<std::uint8_t>(std::min(entries[i].levels().size(), MAX_LEVELS));
        sorted[i] = {head_of(std::string_view(keys).substr(offset)), offset,
                     static_cast<std::uint32_t>(keys.size() - offset), static_cast<std::uint32_t>(i)};
    }
    return true;
}

}  // namespace

SortOutcome sort_index_into(const std::vector<IndexEntry>& entries, const Style& style, const Collation& collation,
                            SortOptions options, SortedItems& out)
{
    SortOutcome outcome;
    outcome.stopped = true;  // until the end is reached
    const ClassOrder order = class_order(style.character_order);
    Headings headings(collation, style.icu_locale);
    KeyMaker maker(collation, headings, order, options.letter_ordering);
    std::string keys;
    keys.reserve(keys_bound(entries));
    std::vector<SortKey> sorted(entries.size());
    std::vector<const Headings::First*> firsts(entries.size());
    std::vector<std::uint8_t> level_counts(entries.size());
    if (!make_keys(entries, maker, options.stopped, keys, sorted, firsts, level_counts)) {
        return outcome;
    }
    const auto key_of = [&keys](const SortKey& key) { return std::string_view(keys).substr(key.offset, key.size); };
    TextOrder text_order(collation);
    const auto before = [&](const SortKey& a, const SortKey& b) {
        if (a.head != b.head) {
            return a.head < b.head;
        }
        const int c = shared_levels(key_of(a), key_of(b), entries[a.entry], entries[b.entry], text_order).order;
        return c != 0 ? c < 0 : a.entry < b.entry;
    };
    // By the keys' bytes first, which never look at an entry: texts decide
    // only between levels whose keys are equal, and there nearly always
    // agree. Where they do not, the run of entries whose first levels are
    // equal is sorted again with them; where every neighbour agrees, the
    // order by bytes is the order by both.
    const auto by_bytes = [&](const SortKey& a, const SortKey& b) {
        if (a.head != b.head) {
            return a.head < b.head;
        }
        const int c = key_of(a).compare(key_of(b));
        return c != 0 ? c < 0 : a.entry < b.entry;
    };
    if (!sort_unless_stopped(sorted, by_bytes, options.stopped)) {
        return outcome;
    }
    const auto first_level = [&](const SortKey& key) {
        const std::string_view bytes = key_of(key);
        return bytes.substr(0, level_size(bytes));
    };
    // How many levels each entry shares with the one before, found as the
    // texts are looked at for the runs to sort again; then the keys go,
    // before what merging asks of each entry is laid out.
    std::vector<std::uint8_t> shared(sorted.size());
    const auto share = [&](std::size_t i) {
        return shared_levels(key_of(sorted[i]), key_of(sorted[i - 1]), entries[sorted[i].entry],
                             entries[sorted[i - 1].entry], text_order);
    };
    for (std::size_t i = 1; i < sorted.size(); ++i) {
        if (stop_at(options.stopped, i)) {
            return outcome;
        }
        const SharedLevels levels = share(i);
        shared[i] = levels.levels;
        if (!levels.by_texts) {
            continue;
        }
        const std::string_view level = first_level(sorted[i]);
        std::size_t start = i - 1;
        while (start > 0 && first_level(sorted[start - 1]) == level) {
            --start;
        }
        std::size_t end = i + 1;
        while (end < sorted.size() && first_level(sorted[end]) == level) {
            ++end;
        }
        const auto at = [&sorted](std::size_t k) { return sorted.begin() + static_cast<std::ptrdiff_t>(k); };
        std::sort(at(start), at(end), before);
        for (std::size_t k = std::max<std::size_t>(start, 1); k < end; ++k) {
            shared[k] = share(k).levels;
        }
        i = end - 1;
    }
    std::string().swap(keys);
    std::vector<Placed> placed(sorted.size());
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        const std::uint32_t at = sorted[i].entry;
        placed[i] = {firsts[at], at, level_counts[at], shared[i]};
    }
    std::vector<SortKey>().swap(sorted);
    std::vector<const Headings::First*>().swap(firsts);
    std::vector<std::uint8_t>().swap(level_counts);
    std::vector<std::uint8_t>().swap(shared);

    // An item's pages are handed on with its last subitem's opening, or
    // when the next item begins: one list serves every item.
    std::vector<PageRef> refs;
    PageListMaker page_lists(style, {options.no_implicit_ranges});
    int open_depth = -1;
    std::string_view open_text;
    const auto close_item = [&] {
        if (open_depth < 0) {
            return;
        }
        PageList& list = page_lists.build(refs);
        out.item(open_depth, open_text, list.pieces);
        std::move(list.warnings.begin(), list.warnings.end(), std::back_inserter(outcome.warnings));
        refs.clear();
        open_depth = -1;
    };
    const auto starts_items = [&](std::size_t i) {
        return i == 0 || placed[i].shared < placed[i].levels || placed[i - 1].levels != placed[i].levels;
    };
    const bool numbers_apart = style.symbol_flag >= 2;
    const auto starts_group = [&](std::size_t i) {
        return i == 0 ||
               (placed[i].shared == 0 && !same_group(*placed[i].first, *placed[i - 1].first, order, numbers_apart));
    };
    const std::vector<PagePiece> no_pages;
    for (std::size_t i = 0; i < placed.size(); ++i) {
        if (stop_at(options.stopped, i)) {
            return outcome;
        }
        const IndexEntry& entry = entries[placed[i].entry];
        if (starts_items(i)) {
            close_item();
            if (starts_group(i)) {
                const Headings::First& first = *placed[i].first;
                const bool symbol = is_symbol(first.key_class);
                const GroupKind kind = !symbol                                                   ? GroupKind::letters
                                       : numbers_apart && first.key_class == KeyClass::numbers ? GroupKind::numbers
                                                                                               : GroupKind::symbols;
                out.group(kind, symbol ? std::string() : first.heading);
            }
            // Levels above the last only hold the ones below them.
            for (std::size_t depth = placed[i].shared; depth + 1 < placed[i].levels; ++depth) {
                out.item(static_cast<int>(depth), level_shown(entry.levels()[depth]), no_pages);
            }
            open_depth = placed[i].levels - 1;
            open_text = level_shown(entry.levels()[placed[i].levels - 1]);
        }
        refs.push_back(ref_of(entry));
    }
    close_item();
    order_warnings(outcome.warnings, entries);
    outcome.stopped = false;
    return outcome;
}

namespace {

class HeldIndex final : public SortedItems {
public:
    explicit HeldIndex(SortedIndex& index) : index_(index) {}

    void group(GroupKind kind, const std::string& letter) override { index_.groups.push_back({kind, letter, {}}); }

    void item(int depth, std::string_view text, const std::vector<PagePiece>& pages) override
    {
        index_.groups.back().items.push_back({depth, text, pages});
    }

private:
    SortedIndex& index_;
};

}  // namespace

SortedIndex sort_index(const std::vector<IndexEntry>& entries, const Style& style, const Collation& collation,
                       SortOptions options)
{
    SortedIndex index;
    HeldIndex held(index);
    SortOutcome outcome = sort_index_into(entries, style, collation, options, held);
    if (outcome.stopped) {
        return given_up();
    }
    index.warnings = std::move(outcome.warnings);
    return index;
}

}  // namespace tavlon::engine
