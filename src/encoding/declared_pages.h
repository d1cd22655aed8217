// What LaTeX's file of each 8-bit input encoding declares, as
// tools/make_codepages.py reads it: the one table of the code pages, from
// which the converters build theirs at compile time.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace tavlon {

inline constexpr std::size_t HIGH_BYTES = 128;  // bytes 80-FF

// For each of the bytes 80-FF a code point, or 0.
struct DeclaredPage {
    std::string_view name;  // as inputenc knows it
    std::array<char32_t, HIGH_BYTES> characters;
};

inline constexpr DeclaredPage DECLARED_PAGES[] = {
#include "encoding/codepage_tables.inc"
};

// The page of the name; the name must be there.
constexpr const DeclaredPage& declared_page(std::string_view name)
{
    std::size_t p = 0;
    while (DECLARED_PAGES[p].name != name) {
        ++p;
    }
    return DECLARED_PAGES[p];
}

}  // namespace tavlon
