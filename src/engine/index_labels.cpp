/*
 * Builds a locale's index headings from ICU's exemplar sets through the C API alone.
 * index_characters reads the locale's index characters, or turns its standard exemplars into
 * capitals when it has none. make_label turns each item into a heading with its primary key and an
 * upper bound, and drops items that are not letters or that the collation does not weigh as one
 * unit. The constructor sorts what remains by primary key and keeps one label per weight, the one
 * heads_rather prefers, and find searches that sorted list.
 */
#include "index_labels.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>

namespace tavlon::engine {
namespace {

// A string item longer than this makes uset_getItem fail, and items_of then skips it.
constexpr int32_t ITEM_CAPACITY = 32;
// More characters than any alphabet has: a set of syllables, not letters.
constexpr std::size_t MOST_ITEMS = 512;
constexpr char16_t GRAPHEME_JOINER = 0x034F;  // keeps letters from making one
constexpr char16_t LAST_WEIGHT = 0xFFFF;      // ICU weighs it above every other
constexpr char16_t STAR = u'*';

// UCharCategory
constexpr std::int8_t LETTER_UPPERCASE = 1;
constexpr std::int8_t LETTER_OTHER = 5;

// Encodes c as UTF-16; for example U+1F600 gives 0xD800 + 0x3D and 0xDC00 + 0x200, which is D83D
// DE00.
void append_utf16(char32_t c, std::u16string& out)
{
    if (c < 0x10000) {
        out += static_cast<char16_t>(c);
    } else {
        out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
        out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    }
}

// Decodes the first code point and gives 0 for empty text; a high surrogate with nothing after it
// is returned as it is.
char32_t first_of(std::u16string_view text)
{
    if (text.size() > 1 && text[0] >= 0xD800 && text[0] < 0xDC00) {
        return 0x10000 + ((char32_t{text[0]} - 0xD800) << 10) + (text[1] - 0xDC00);
    }
    return text.empty() ? 0 : text[0];
}

// The strings and characters of set, its ranges spelt out.
std::vector<std::u16string> items_of(const icu::Api& api, const USet* set)
{
    std::vector<std::u16string> items;
    char16_t text[ITEM_CAPACITY];
    const int32_t count = api.uset_getItemCount(set);
    // Reading may go one item past MOST_ITEMS, so that the constructor can see the set is too
    // large and give up.
    for (int32_t i = 0; i < count && items.size() <= MOST_ITEMS; ++i) {
        int32_t start = 0;
        int32_t end = 0;
        int status = icu::ZERO_ERROR;
        const int32_t length = api.uset_getItem(set, i, &start, &end, text, ITEM_CAPACITY, &status);
        if (icu::failed(status)) {
            continue;
        }
        // uset_getItem gives a string's length, or 0 for a range; a range is spelt out as one item
        // per code point.
        if (length > 0) {
            items.emplace_back(text, static_cast<std::size_t>(length));
        }
        for (int32_t c = start; length == 0 && c <= end && items.size() <= MOST_ITEMS; ++c) {
            items.emplace_back();
            append_utf16(static_cast<char32_t>(c), items.back());
        }
    }
    return items;
}

// Where a locale names no index characters, ICU's alphabetic index makes
// them of its letters, in capitals, with a-z where they have any of them.
void make_index_characters(const icu::Api& api, const std::string& locale, std::vector<std::u16string>& items)
{
    // An empty set, or one holding any single a-z letter, gets a-z added; a letter already there
    // gives a second item of the same weight, which the constructor later drops.
    const bool latin = items.empty() || std::any_of(items.begin(), items.end(), [](const std::u16string& item) {
                           return item.size() == 1 && item[0] >= u'a' && item[0] <= u'z';
                       });
    for (char16_t c = u'a'; latin && c <= u'z'; ++c) {
        items.emplace_back(1, c);
    }
    for (std::u16string& item : items) {
        // If the capitals do not fit, the status fails and the item is kept as it was.
        std::u16string upper(item.size() * 3, u'\0');
        int status = icu::ZERO_ERROR;
        const int32_t length = api.u_strToUpper(upper.data(), static_cast<int32_t>(upper.size()), item.data(),
                                                static_cast<int32_t>(item.size()), locale.c_str(), &status);
        if (!icu::failed(status)) {
            upper.resize(static_cast<std::size_t>(length));
            item = std::move(upper);
        }
    }
}

std::vector<std::u16string> index_characters(const icu::Api& api, const std::string& locale)
{
    // A null pointer means the loaded ICU lacks the locale-data functions, so there are no labels.
    if (api.ulocdata_open == nullptr) {
        return {};
    }
    int status = icu::ZERO_ERROR;
    const std::unique_ptr<ULocaleData, void (*)(ULocaleData*)> data(api.ulocdata_open(locale.c_str(), &status),
                                                                    api.ulocdata_close);
    const std::unique_ptr<USet, void (*)(USet*)> set(api.uset_openEmpty(), api.uset_close);
    if (icu::failed(status) || data == nullptr || set == nullptr) {
        return {};
    }
    // Index exemplars are tried first; only when they fail are the standard exemplars read and
    // made into index characters.
    api.ulocdata_getExemplarSet(data.get(), set.get(), 0, icu::EXEMPLARS_INDEX, &status);
    if (!icu::failed(status)) {
        return items_of(api, set.get());
    }
    status = icu::ZERO_ERROR;
    api.ulocdata_getExemplarSet(data.get(), set.get(), 0, icu::EXEMPLARS_STANDARD, &status);
    if (icu::failed(status)) {
        return {};
    }
    std::vector<std::u16string> items = items_of(api, set.get());
    make_index_characters(api, locale, items);
    return items;
}

std::u16string decomposed(const icu::Api& api, const std::u16string& text)
{
    int status = icu::ZERO_ERROR;
    const UNormalizer2* nfd = api.unorm2_getNFDInstance(&status);
    std::u16string out(text.size() * 4 + 4, u'\0');
    const int32_t length = api.unorm2_normalize(nfd, text.data(), static_cast<int32_t>(text.size()), out.data(),
                                                static_cast<int32_t>(out.size()), &status);
    if (icu::failed(status)) {
        return text;
    }
    out.resize(static_cast<std::size_t>(length));
    return out;
}

// Of two characters of one primary weight, the one that heads: fewer marks
// (A rather than Á, Е rather than Ё), then the first in Unicode.
bool heads_rather(const icu::Api& api, const std::u16string& a, const std::u16string& b)
{
    const std::u16string plain_a = decomposed(api, a);
    const std::u16string plain_b = decomposed(api, b);
    // Decomposed length counts the marks: Á becomes A plus a combining acute, two units against
    // one, so A heads.
    if (plain_a.size() != plain_b.size()) {
        return plain_a.size() < plain_b.size();
    }
    return plain_a != plain_b ? plain_a < plain_b : a < b;
}

struct Candidate {
    IndexLabels::Label label;
    std::u16string text;
};

// item as a label, unless it is none: not a letter, or letters that the
// collation does not weigh as one (a trailing star keeps them even so).
bool make_label(const Collation& collation, std::u16string item, Candidate& candidate)
{
    const icu::Api& api = collation.api();
    bool starred = false;
    // A single trailing star marks the item as starred; a doubled star is left in place.
    if (item.size() > 1 && item.back() == STAR && item[item.size() - 2] != STAR) {
        item.pop_back();
        starred = true;
    }
    const std::int8_t type = api.u_charType(static_cast<int32_t>(first_of(item)));
    // Categories 1 to 5 are the letter categories, so digits and punctuation make no label.
    if (item.empty() || type < LETTER_UPPERCASE || type > LETTER_OTHER) {
        return false;
    }
    candidate.label.heading = utf8_of(item);
    candidate.label.primary = collation.primary_key(candidate.label.heading);
    if (candidate.label.primary.empty()) {
        return false;
    }
    // An item of a single code point needs no test of whether it is one letter.
    const std::size_t first_length = first_of(item) >= 0x10000 ? 2 : 1;
    if (!starred && item.size() > first_length) {
        std::u16string apart;
        // Joiners go between code points but never before a low surrogate, so each letter is
        // weighed alone; if that weighs the same as the whole item, the collation has no
        // contraction for it.
        for (std::size_t i = 0; i < item.size(); ++i) {
            const bool low_surrogate = item[i] >= 0xDC00 && item[i] < 0xE000;
            if (i != 0 && !low_surrogate) {
                apart += GRAPHEME_JOINER;
            }
            apart += item[i];
        }
        if (collation.primary_key(utf8_of(apart)) == candidate.label.primary) {
            return false;
        }
    }
    // Appending U+FFFF gives a key above every key that begins with the item.
    candidate.label.bound = collation.primary_key(utf8_of(item + LAST_WEIGHT));
    candidate.text = std::move(item);
    return true;
}

}  // namespace

IndexLabels::IndexLabels(const Collation& collation, const std::string& locale)
{
    const icu::Api& api = collation.api();
    std::vector<std::u16string> items = index_characters(api, locale);
    // Too many items means a syllabary, so labels_ stays empty.
    if (items.size() > MOST_ITEMS) {
        return;
    }
    std::vector<Candidate> candidates;
    for (std::u16string& item : items) {
        Candidate candidate;
        if (make_label(collation, std::move(item), candidate)) {
            candidates.push_back(std::move(candidate));
        }
    }
    // Within one primary weight, heads_rather puts the preferred form first, and the loop below
    // keeps only that first one.
    std::sort(candidates.begin(), candidates.end(), [&api](const Candidate& a, const Candidate& b) {
        return a.label.primary != b.label.primary ? a.label.primary < b.label.primary
                                                  : heads_rather(api, a.text, b.text);
    });
    for (Candidate& candidate : candidates) {
        if (labels_.empty() || labels_.back().primary != candidate.label.primary) {
            labels_.push_back(std::move(candidate.label));
        }
    }
}

std::size_t IndexLabels::find(std::string_view primary) const
{
    // upper_bound returns the first label above the key, so the label before it is the last one at
    // or below the key.
    const auto after = std::upper_bound(labels_.begin(), labels_.end(), primary,
                                        [](std::string_view key, const Label& label) { return key < label.primary; });
    // A key at or past that label's bound does not begin with the label. For example, with label
    // D, a key "da" lies below D's bound and goes under D.
    if (after == labels_.begin() || !(primary < std::prev(after)->bound)) {
        return NONE;
    }
    return static_cast<std::size_t>(std::prev(after) - labels_.begin());
}

}  // namespace tavlon::engine
