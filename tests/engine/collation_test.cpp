/*
 * Tests that a Collation opened from settings (locale, tailoring rules, attributes) orders words
 * as the locale does, both through byte-compared sort keys and through compare. It also checks
 * that rules ICU cannot parse are refused with a problem naming collation rules, that keys hold no
 * zero byte and treat invalid UTF-8 as U+FFFD, and that first_code_point decodes one UTF-8
 * character with its byte length.
 */
#include "engine/collation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tavlon::engine {
namespace {

// A non-empty problem is recorded as a failure, but the pointer is still returned and may be null,
// so callers check it.
std::unique_ptr<Collation> opened(const CollationSettings& settings)
{
    CollationOpening opening = Collation::open(settings);
    EXPECT_EQ(opening.problem, "");
    return std::move(opening.collation);
}

// Each key is paired with its word and the pairs are sorted bytewise, so the order comes from the
// keys alone, apart from compare.
std::vector<std::string> sorted_by_keys(const Collation& collation, std::vector<std::string> words)
{
    std::vector<std::pair<std::string, std::string>> keyed;
    for (const std::string& word : words) {
        std::string key;
        collation.append_sort_key(word, key);
        keyed.emplace_back(key, word);
    }
    std::sort(keyed.begin(), keyed.end());
    words.clear();
    for (const auto& pair : keyed) {
        words.push_back(pair.second);
    }
    return words;
}

TEST(Collation, SortKeysOrderAsTheLocaleSays)
{
    struct Case {
        CollationSettings settings;
        std::vector<std::string> words;  // in the order expected
    };
    const Case cases[] = {
        {{"ru", {}, {}}, {"еж", "ёж", "жук", "Жук"}},
        {{"uk", {}, {}}, {"гава", "ґава", "иней", "іній", "їжак"}},
        {{"de@collation=phonebook", {}, {}}, {"Mueller", "Müller", "Muf"}},
        {{"ru", "&а < я", {}}, {"а", "я", "б"}},
        {{"en", {}, {{icu::NUMERIC_COLLATION, icu::ON}}}, {"a2", "a10"}},
        {{"en", {}, {{icu::ALTERNATE_HANDLING, icu::SHIFTED}}}, {"ab", "a c", "ad"}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<Collation> collation = opened(c.settings);
        ASSERT_NE(collation, nullptr);
        // The expected order is fed in reversed, so a sort that changes nothing cannot pass; for
        // example, {"a2", "a10"} goes in as {"a10", "a2"}.
        std::vector<std::string> reversed(c.words.rbegin(), c.words.rend());
        EXPECT_EQ(sorted_by_keys(*collation, reversed), c.words) << c.settings.locale << " " << c.settings.rules;
        // compare must also put each word strictly before the next.
        for (std::size_t i = 0; i + 1 < c.words.size(); ++i) {
            EXPECT_LT(collation->compare(c.words[i], c.words[i + 1]), 0) << c.words[i];
        }
    }
}

TEST(Collation, RulesICUCannotReadAreRefused)
{
    const CollationOpening opening = Collation::open({"ru", "&&& <", {}});
    EXPECT_EQ(opening.collation, nullptr);
    EXPECT_NE(opening.problem.find("collation rules"), std::string::npos) << opening.problem;
}

TEST(Collation, KeysHoldNoZeroAndBadBytesCountAsReplacement)
{
    std::unique_ptr<Collation> collation = opened({"ru", {}, {}});
    std::string bad;
    std::string replacement;
    // 0xFF can never start a UTF-8 sequence, so its key must equal the key of the replacement
    // character's bytes EF BF BD.
    collation->append_sort_key("a\xff", bad);
    collation->append_sort_key("a\xEF\xBF\xBD", replacement);
    EXPECT_EQ(bad, replacement);
    EXPECT_EQ(bad.find('\0'), std::string::npos);
}

TEST(Collation, FirstCodePoint)
{
    struct Case {
        std::string text;
        char32_t c;
        std::size_t length;
    };
    const Case cases[] = {
        {"", 0, 0},           {"a", 'a', 1},           {"ёж", 0x451, 2},       {"€", 0x20AC, 3},
        {"\xF0\x9F\x98\x80", 0x1F600, 4}, {"\xC0\x80", 0xFFFD, 1}, {"\xED\xA0\x80", 0xFFFD, 1},
        {"\xE2\x82", 0xFFFD, 1}, {"\x80", 0xFFFD, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(first_code_point(c.text), std::make_pair(c.c, c.length)) << c.text;
        // Only well-formed characters are encoded back and compared with the bytes consumed. The
        // overlong "\xC0\x80", the surrogate "\xED\xA0\x80", the truncated "\xE2\x82" and a lone
        // continuation byte each give 0xFFFD with length 1.
        if (c.c != 0xFFFD && c.length > 0) {
            std::string back;
            append_utf8(c.c, back);
            EXPECT_EQ(back, c.text.substr(0, c.length));
        }
    }
}

}  // namespace
}  // namespace tavlon::engine
