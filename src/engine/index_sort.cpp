#include "engine/index_sort.h"

#include <algorithm>
#include <array>
#include <map>
#include <numeric>
#include <string_view>
#include <utility>

#include "engine/index_heading.h"

namespace tavlon::engine {
namespace {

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

// What one level of an entry sorts by, all of it computed before sorting.
struct LevelKey {
    std::uint8_t rank = 0;          // of the key's class
    const Headings::First* first = nullptr;
    std::string key;                // ICU's sort key of the key
    std::string text_key;           // and of the text: equal keys order by their texts
    std::string_view text;          // as written; byte order settles the rest
};

struct Row {
    std::array<LevelKey, 3> levels;
    std::size_t count = 0;
};

int compare_levels(const LevelKey& a, const LevelKey& b)
{
    if (a.rank != b.rank) {
        return a.rank < b.rank ? -1 : 1;
    }
    if (const int c = a.key.compare(b.key); c != 0) {
        return c;
    }
    if (const int c = a.text_key.compare(b.text_key); c != 0) {
        return c;
    }
    return a.text.compare(b.text);
}

// Items are one where key and text are: keys equal to ICU with the same
// text merge, texts that differ in bytes only stay apart.
bool same_item(const LevelKey& a, const LevelKey& b)
{
    return a.rank == b.rank && a.key == b.key && a.text == b.text;
}

std::string without_blanks(std::string_view key)
{
    std::string out;
    std::copy_if(key.begin(), key.end(), std::back_inserter(out), [](char c) { return c != ' '; });
    return out;
}

Row row_of(const IndexEntry& entry, const Collation& collation, Headings& headings, const ClassOrder& order,
           bool letter_ordering)
{
    Row row;
    row.count = std::min(entry.levels.size(), row.levels.size());
    for (std::size_t i = 0; i < row.count; ++i) {
        const EntryLevel& level = entry.levels[i];
        LevelKey& out = row.levels[i];
        const std::string sorted = letter_ordering ? without_blanks(level.key) : level.key;
        out.text = level.has_text ? level.text : level.key;
        out.first = &headings.of(sorted);
        out.rank = order.rank[static_cast<std::size_t>(out.first->key_class)];
        collation.append_sort_key(sorted, out.key);
        if (level.has_text || letter_ordering) {
            collation.append_sort_key(out.text, out.text_key);
        } else {
            out.text_key = out.key;
        }
    }
    return row;
}

bool is_symbol(KeyClass key_class)
{
    return key_class == KeyClass::symbols || key_class == KeyClass::numbers;
}

// Symbols and numbers side by side in the class order share one group, as
// upmendex's default symbol_flag has it.
bool same_group(const LevelKey& a, const LevelKey& b)
{
    if (is_symbol(a.first->key_class) || is_symbol(b.first->key_class)) {
        return is_symbol(a.first->key_class) && is_symbol(b.first->key_class);
    }
    return a.rank == b.rank && a.first->group == b.first->group;
}

PageRef ref_of(const IndexEntry& entry)
{
    return {entry.page, entry.encap, entry.range, entry.file, entry.line};
}

}  // namespace

CollationChoice collation_of(const Style& style)
{
    CollationChoice choice;
    choice.settings.locale = style.icu_locale;
    choice.settings.rules = style.icu_rules;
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

SortedIndex sort_index(const std::vector<IndexEntry>& entries, const Style& style, const Collation& collation,
                       SortOptions options)
{
    const ClassOrder order = class_order(style.character_order);
    Headings headings(collation);
    std::vector<Row> rows;
    rows.reserve(entries.size());
    for (const IndexEntry& entry : entries) {
        rows.push_back(row_of(entry, collation, headings, order, options.letter_ordering));
    }
    std::vector<std::size_t> sorted(rows.size());
    std::iota(sorted.begin(), sorted.end(), std::size_t{0});
    std::stable_sort(sorted.begin(), sorted.end(), [&](std::size_t a, std::size_t b) {
        const Row& x = rows[a];
        const Row& y = rows[b];
        for (std::size_t i = 0; i < std::min(x.count, y.count); ++i) {
            if (const int c = compare_levels(x.levels[i], y.levels[i]); c != 0) {
                return c < 0;
            }
        }
        return x.count < y.count;
    });

    SortedIndex index;
    std::vector<PageRef> refs;
    const auto close_item = [&] {
        if (!refs.empty()) {
            PageList list = build_page_list(refs, style, {options.no_implicit_ranges});
            index.groups.back().items.back().pages = std::move(list.pieces);
            std::move(list.warnings.begin(), list.warnings.end(), std::back_inserter(index.warnings));
            refs.clear();
        }
    };
    const Row* previous = nullptr;
    for (const std::size_t at : sorted) {
        const Row& row = rows[at];
        std::size_t shared = 0;
        while (previous != nullptr && shared < std::min(row.count, previous->count) &&
               same_item(row.levels[shared], previous->levels[shared])) {
            ++shared;
        }
        if (previous == nullptr || shared < row.count || previous->count != row.count) {
            close_item();
            if (shared == 0 && (previous == nullptr || !same_group(row.levels[0], previous->levels[0]))) {
                const Headings::First& first = *row.levels[0].first;
                const bool symbol = is_symbol(first.key_class);
                index.groups.push_back({symbol ? GroupKind::symbols : GroupKind::letters,
                                        symbol ? std::string() : first.heading, {}});
            }
            for (std::size_t depth = shared; depth < row.count; ++depth) {
                index.groups.back().items.push_back(
                    {static_cast<int>(depth), std::string(row.levels[depth].text), {}});
            }
        }
        refs.push_back(ref_of(entries[at]));
        previous = &row;
    }
    close_item();

    // Warnings in the order of the lines they name.
    std::map<std::pair<std::string_view, std::size_t>, std::size_t> input_order;
    for (std::size_t i = entries.size(); i-- > 0;) {
        input_order[{entries[i].file, entries[i].line}] = i;
    }
    const auto position = [&](const PageWarning& warning) {
        const auto found = input_order.find({warning.file, warning.line});
        return found == input_order.end() ? entries.size() : found->second;
    };
    std::stable_sort(index.warnings.begin(), index.warnings.end(),
                     [&](const PageWarning& a, const PageWarning& b) { return position(a) < position(b); });
    return index;
}

}  // namespace tavlon::engine
