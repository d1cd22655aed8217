/*
 * Puts a key's first code point into a class (symbols, numbers, or a script) and gives it a
 * heading and a group for the index's letter groups. class_order turns a style's character_order
 * letters into a rank per class. Headings answers of(), which classifies the key's first character
 * through the memo in of_character and, for alphabetic classes, prefers a label of the same class
 * from IndexLabels. classify takes off marks that leave the first-level weight unchanged,
 * otherwise falls back to the earliest letter of that weight on its Unicode page, and uppercases
 * the result; pages_ caches each page's sort keys.
 */
#include "index_heading.h"

#include <algorithm>

namespace tavlon::engine {
namespace {

// One letter per class, at its KeyClass index, so find() on a letter gives its slot in rank.
constexpr std::string_view CLASS_LETTERS = "SNCLGJKHDT";  // in KeyClass's order
constexpr std::string_view DEFAULT_ORDER = "SNLGCJKHDT";
// Classes that a character_order leaves out are appended in this order.
constexpr std::string_view MISSING_ORDER = "SNLJKHCGDT";  // where upmendex puts the classes left out

// UCharCategory
constexpr std::int8_t LETTER_MODIFIER = 4;
constexpr std::int8_t LETTER_OTHER = 5;
constexpr std::int8_t LETTER_UPPERCASE = 1;
constexpr std::int8_t NUMBER_DECIMAL = 9;
constexpr std::int8_t NUMBER_OTHER = 11;
constexpr int SCRIPT_KATAKANA_OR_HIRAGANA = 54;

KeyClass script_class(int script)
{
    switch (script) {
    case icu::SCRIPT_CYRILLIC: return KeyClass::cyrillic;
    case icu::SCRIPT_LATIN: return KeyClass::latin;
    case icu::SCRIPT_GREEK: return KeyClass::greek;
    case icu::SCRIPT_HIRAGANA:
    case icu::SCRIPT_KATAKANA:
    case SCRIPT_KATAKANA_OR_HIRAGANA: return KeyClass::japanese;
    case icu::SCRIPT_HANGUL: return KeyClass::korean;
    case icu::SCRIPT_HAN: return KeyClass::han;
    case icu::SCRIPT_DEVANAGARI: return KeyClass::devanagari;
    case icu::SCRIPT_THAI: return KeyClass::thai;
    case icu::SCRIPT_ARABIC: return KeyClass::arabic;
    case icu::SCRIPT_HEBREW: return KeyClass::hebrew;
    case icu::SCRIPT_COMMON:
    case icu::SCRIPT_COMMON + 1: return KeyClass::symbols;  // letters of no script, as µ
    default: return KeyClass::other;
    }
}

// Japanese groups go by the katakana, Korean ones by the initial consonant.
std::string east_asian_heading(KeyClass key_class, char32_t c)
{
    std::string out;
    if (key_class == KeyClass::han) {
        return "漢字";
    }
    // Hiragana moves by 0x60 onto its katakana: あ U+3042 becomes ア U+30A2.
    if (key_class == KeyClass::japanese && c >= 0x3041 && c <= 0x3096) {
        c += 0x60;
    }
    if (key_class == KeyClass::korean && c >= 0xAC00 && c <= 0xD7A3) {
        static constexpr char16_t INITIALS[] = u"ㄱㄲㄴㄷㄸㄹㅁㅂㅃㅅㅆㅇㅈㅉㅊㅋㅌㅍㅎ";
        // Dividing the syllable's offset by 588 picks one of the 19 initials: 나 U+B098 has offset
        // 1176, which gives index 2, ㄴ.
        c = INITIALS[(c - 0xAC00) / 588];
    }
    append_utf8(c, out);
    return out;
}

// Only these classes take letter headings and locale labels; symbols and numbers get no heading at
// all.
bool is_alphabet(KeyClass key_class)
{
    return key_class != KeyClass::symbols && key_class != KeyClass::numbers && key_class != KeyClass::japanese &&
           key_class != KeyClass::korean && key_class != KeyClass::han;
}

}  // namespace

// An unknown letter sets problem (the last one wins) and is skipped, repeats keep their first
// place, and a string with no known letter means DEFAULT_ORDER. For example, "LLX" reports 'X' and
// keeps "L", then appends S N J K H C G D T, so latin ranks 0 and symbols 1.
ClassOrder class_order(std::string_view character_order)
{
    ClassOrder order;
    std::string letters;
    for (const char letter : character_order) {
        if (CLASS_LETTERS.find(letter) == std::string_view::npos) {
            order.problem = std::string("character_order has no class '") + letter + "'";
        } else if (letters.find(letter) == std::string::npos) {
            letters += letter;
        }
    }
    if (letters.empty()) {
        letters = DEFAULT_ORDER;
    }
    for (const char letter : MISSING_ORDER) {
        if (letters.find(letter) == std::string::npos) {
            letters += letter;
        }
    }
    for (std::size_t rank = 0; rank < letters.size(); ++rank) {
        order.rank[CLASS_LETTERS.find(letters[rank])] = static_cast<std::uint8_t>(rank);
    }
    // These classes have no letter in CLASS_LETTERS, and each takes its own KeyClass value as its
    // rank.
    for (const KeyClass last : {KeyClass::arabic, KeyClass::hebrew, KeyClass::other}) {
        order.rank[static_cast<std::size_t>(last)] = static_cast<std::uint8_t>(last);
    }
    return order;
}

Headings::Headings(const Collation& collation, const std::string& locale)
    : collation_(collation), labels_(collation, locale)
{
    // Filled in labels_ order, so the number that labels_.find returns also indexes label_firsts_.
    for (const IndexLabels::Label& label : labels_.labels()) {
        label_firsts_.push_back({class_of(first_code_point(label.heading).first), label.primary, label.heading});
    }
}

const Headings::First& Headings::of_character(char32_t c)
{
    auto found = seen_.find(c);
    // classify runs once per code point; after that, the stored First is returned by reference.
    if (found == seen_.end()) {
        found = seen_.emplace(c, classify(c)).first;
    }
    return found->second;
}

// Kana, hangul and hanzi keep their own headings; a key goes under a label
// only of its own class, so that its group follows from its class's place.
const Headings::First& Headings::of(std::string_view key, std::string_view primary)
{
    const First& first = of_character(first_code_point(key).first);
    if (is_alphabet(first.key_class) && !label_firsts_.empty()) {
        const std::size_t label = labels_.find(primary);
        if (label != IndexLabels::NONE && label_firsts_[label].key_class == first.key_class) {
            return label_firsts_[label];
        }
    }
    return first;
}

std::string Headings::primary(std::u16string_view text) const
{
    return collation_.primary_key(utf8_of(text));
}

// A letter that is no other with marks may still be one at the first
// level (ґ is г there in Russian order): the letter that sorts first of
// those on its page of Unicode with its weight.
std::u16string Headings::first_of_its_weight(char32_t c, const std::string& weight) const
{
    std::u16string best(1, static_cast<char16_t>(c));
    std::string best_key;
    collation_.append_sort_key(utf8_of(best), best_key);
    // c & ~0xFF is the start of c's 256-code-point block, so ґ U+0491 searches U+0400 to U+04FF.
    // Of the letters whose primary equals weight, the one with the smallest full sort key wins,
    // with c itself as the first candidate.
    for (const PageLetter& other : letters_of_page(c & ~char32_t{0xFF})) {
        if (other.letter != c && primary_of(other.key) == weight && other.key < best_key) {
            best = std::u16string(1, static_cast<char16_t>(other.letter));
            best_key = other.key;
        }
    }
    return best;
}

// The letters of the page of Unicode from page on, each with its sort key,
// made once: each first letter of an index looks through its page.
const std::vector<Headings::PageLetter>& Headings::letters_of_page(char32_t page) const
{
    const auto found = pages_.find(page);
    if (found != pages_.end()) {
        return found->second;
    }
    const icu::Api& api = collation_.api();
    std::vector<PageLetter> letters;
    for (char32_t other = page; other <= page + 0xFF; ++other) {
        const std::int8_t type = api.u_charType(static_cast<int32_t>(other));
        // Letter categories run from LETTER_UPPERCASE to LETTER_OTHER, and modifier letters are
        // left out.
        if (type < LETTER_UPPERCASE || type > LETTER_OTHER || type == LETTER_MODIFIER) {
            continue;
        }
        PageLetter letter{other, {}};
        collation_.append_sort_key(utf8_of(std::u16string(1, static_cast<char16_t>(other))), letter.key);
        letters.push_back(std::move(letter));
    }
    // Stored before it is returned, so a later call for the same page skips the scan.
    return pages_.emplace(page, std::move(letters)).first->second;
}

KeyClass Headings::class_of(char32_t c) const
{
    const icu::Api& api = collation_.api();
    const auto code = static_cast<int32_t>(c);
    const std::int8_t type = api.u_charType(code);
    // Code point 0 is a symbol, and the categories from NUMBER_DECIMAL through NUMBER_OTHER are
    // numbers.
    if (c == 0 || (type >= NUMBER_DECIMAL && type <= NUMBER_OTHER)) {
        return c == 0 ? KeyClass::symbols : KeyClass::numbers;
    }
    if (type < LETTER_UPPERCASE || type > LETTER_OTHER || type == LETTER_MODIFIER) {
        return KeyClass::symbols;
    }
    int status = icu::ZERO_ERROR;
    return script_class(api.uscript_getScript(code, &status));
}

Headings::First Headings::classify(char32_t c) const
{
    const icu::Api& api = collation_.api();
    First first;
    first.key_class = class_of(c);
    if (!is_alphabet(first.key_class)) {
        // Symbols and numbers keep heading and group empty; the East Asian classes use one string
        // for both.
        if (first.key_class == KeyClass::symbols || first.key_class == KeyClass::numbers) {
            return first;
        }
        first.heading = east_asian_heading(first.key_class, c);
        first.group = first.heading;
        return first;
    }
    int status = icu::ZERO_ERROR;
    // The heading is the letter without the marks that do not make it
    // another letter in this order: ё under Е, but й apart from и.
    append_utf8(c, first.heading);
    std::u16string letter;
    to_utf16(first.heading, letter);
    first.group = primary(letter);
    std::u16string decomposed(8, u'\0');
    const UNormalizer2* nfd = api.unorm2_getNFDInstance(&status);
    // Normalises to NFD into eight code units; a longer result or any failure sets status, and the
    // letter then stays as it is.
    const int32_t length = api.unorm2_normalize(nfd, letter.data(), static_cast<int32_t>(letter.size()),
                                                decomposed.data(), static_cast<int32_t>(decomposed.size()), &status);
    if (!icu::failed(status) && length > 1) {
        // The base is the first code point, which takes two units when the decomposition starts
        // with a high surrogate. It replaces the letter only when its primary equals group: ё,
        // which NFD makes е plus a diaeresis, goes under Е where the two share a first-level
        // weight, while й keeps itself because и differs.
        const std::u16string_view base(decomposed.data(), decomposed[0] >= 0xD800 && decomposed[0] < 0xDC00 ? 2 : 1);
        if (base.size() < static_cast<std::size_t>(length) && primary(base) == first.group) {
            letter = base;
        }
    }
    // A single-unit letter still unchanged is replaced by the earliest letter of its weight on its
    // page.
    if (letter.size() == 1 && letter[0] == c) {
        letter = first_of_its_weight(c, first.group);
    }
    status = icu::ZERO_ERROR;
    // Uppercased with the root locale into eight units; on failure the heading stays as c itself.
    std::u16string upper(8, u'\0');
    const int32_t upper_length = api.u_strToUpper(upper.data(), static_cast<int32_t>(upper.size()), letter.data(),
                                                  static_cast<int32_t>(letter.size()), "", &status);
    if (!icu::failed(status)) {
        upper.resize(static_cast<std::size_t>(upper_length));
        first.heading = utf8_of(upper);
    }
    return first;
}

}  // namespace tavlon::engine
