// The script class of a key by its first character, in the order that
// character_order gives the classes, and the heading of a letter group.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "collation.h"
#include "index_labels.h"
#include "utf8.h"

namespace tavlon::engine {

// character_order's letters S N C L G J K H D T, then the scripts it has
// no letter for, which always come last.
enum class KeyClass : std::uint8_t {
    symbols, numbers, cyrillic, latin, greek, japanese, korean, han, devanagari, thai, arabic, hebrew, other
};
constexpr std::size_t KEY_CLASSES = 13;

// Rank of each class; letters character_order lacks follow it in a fixed
// order, and without one the order is upmendex's default.
struct ClassOrder {
    std::array<std::uint8_t, KEY_CLASSES> rank{};
    std::string problem;  // a letter that names no class
};
[[nodiscard]] ClassOrder class_order(std::string_view character_order);

// The class of a key, by its first character, and the group it opens: the
// locale's index letter that the key begins with (CH for "chata" in
// Czech), else its first letter; computed once per character and letter.
class Headings {
public:
    Headings(const Collation& collation, const std::string& locale);

    struct First {
        KeyClass key_class = KeyClass::symbols;
        std::string group;    // items of one class and group share a heading
        std::string heading;  // UTF-8, for letters
    };
    // primary: the key's primary weights (primary_of its sort key).
    [[nodiscard]] const First& of(std::string_view key, std::string_view primary);
    // The class alone, which no index letter changes.
    [[nodiscard]] KeyClass class_of_key(std::string_view key) { return of_character(first_code_point(key).first).key_class; }

private:
    [[nodiscard]] const First& of_character(char32_t c);
    [[nodiscard]] KeyClass class_of(char32_t c) const;
    [[nodiscard]] First classify(char32_t c) const;
    [[nodiscard]] std::string primary(std::u16string_view text) const;
    [[nodiscard]] std::u16string first_of_its_weight(char32_t c, const std::string& weight) const;
    struct PageLetter {
        char32_t letter;
        std::string key;
    };
    [[nodiscard]] const std::vector<PageLetter>& letters_of_page(char32_t page) const;

    const Collation& collation_;
    IndexLabels labels_;
    std::vector<First> label_firsts_;  // one for each of labels_
    std::unordered_map<char32_t, First> seen_;
    mutable std::unordered_map<char32_t, std::vector<PageLetter>> pages_;
};

}  // namespace tavlon::engine
