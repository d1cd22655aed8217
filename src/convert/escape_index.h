// The 64 escapes by four of their bytes, so that the transcoder checks a
// candidate escape against the one entry it can be, in two word compares.
// The four bytes are the last of the shortest escape, so lie inside every
// escape, and differ between any two (checked as the table is built).
#pragma once

#include <cstddef>
#include <cstdint>

#include "convert/backslash_scan.h"
#include "encoding/perfect_hash.h"
#include "convert/letter_table.h"

namespace tavlon {

namespace escape_index_detail {

// The key: the four bytes from the escape's tenth on, the low half of the
// transcoder's second word, taken with no mask.
constexpr std::size_t KEY_OFFSET = 9;
constexpr std::size_t KEY_LENGTH = 4;
constexpr std::size_t SLOT_BITS = 9;
constexpr std::size_t SLOT_COUNT = std::size_t{1} << SLOT_BITS;

// An escape's bytes after its backslash, as two words, with the bytes past
// its end masked off in the second (the first is always whole). An empty
// slot wants bytes 0xFF after the backslash, where every candidate has an
// I, or a zero past the end of the data. Each field has an array of its
// own, all in one object: a slot's fields are then one index register
// and a constant displacement away, with no multiply for the slot's size.
struct Index {
    std::uint64_t first[SLOT_COUNT];
    std::uint64_t second[SLOT_COUNT];
    std::uint64_t care[SLOT_COUNT];
    std::uint8_t length[SLOT_COUNT];
    std::uint8_t code[SLOT_COUNT];
    std::uint64_t multiplier;
};

constexpr std::size_t length_of(int k)
{
    std::size_t length = 0;
    while (escape_texts[k][length] != '\0') {
        ++length;
    }
    return length;
}

constexpr std::uint64_t key_of(int k)
{
    return pack_bytes(escape_texts[k] + KEY_OFFSET, KEY_LENGTH);
}

constexpr std::size_t slot_of(std::uint64_t key, std::uint64_t multiplier)
{
    return hash_slot(key, multiplier, SLOT_BITS);
}

// Mask over the first count bytes of a word (all of it from 8 on).
constexpr std::uint64_t low_bytes(std::size_t count)
{
    return count >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * count)) - 1;
}

constexpr Index build()
{
    static_assert(MAX_ESCAPE_LENGTH <= 17, "an escape must fit its backslash and two words");
    static_assert(MIN_ESCAPE_LENGTH > 9, "every escape fills the first word");
    static_assert(KEY_OFFSET == 9 && KEY_OFFSET + KEY_LENGTH <= MIN_ESCAPE_LENGTH,
                  "the key is the low half of the second word, inside every escape");
    Index index{};
    for (std::size_t slot = 0; slot < SLOT_COUNT; ++slot) {
        index.first[slot] = ~std::uint64_t{0};
        index.care[slot] = ~std::uint64_t{0};
    }
    index.multiplier = injective_multiplier<SLOT_BITS>(LETTER_COUNT, key_of);
    for (int k = 0; k < LETTER_COUNT; ++k) {
        const std::size_t slot = slot_of(key_of(k), index.multiplier);
        const std::size_t length = length_of(k);
        const std::size_t after_slash = length - 1;
        index.first[slot] = pack_bytes(escape_texts[k] + 1, after_slash < 8 ? after_slash : 8);
        index.second[slot] = after_slash > 8 ? pack_bytes(escape_texts[k] + 9, after_slash - 8) : 0;
        index.care[slot] = low_bytes(after_slash - 8);
        index.length[slot] = static_cast<std::uint8_t>(length);
        index.code[slot] = letter_codes[static_cast<std::size_t>(k)];
    }
    return index;
}

inline constexpr Index index = build();

}  // namespace escape_index_detail

// The slot's length and code come whether or not it matched, so that the
// caller branches once, on found.
struct EscapeMatch {
    bool found;          // whether an escape starts here
    std::size_t length;  // bytes the escape spans, when found
    unsigned char code;  // its Windows-1251 byte, when found
};

// The escape at start, whose first byte is a backslash; MAX_ESCAPE_LENGTH
// bytes must be readable there.
inline EscapeMatch match_escape(const unsigned char* start)
{
    using namespace escape_index_detail;
    const std::uint64_t first = load_bytes(start + 1);
    const std::uint64_t second = load_bytes(start + 9);
    const std::size_t slot = slot_of(static_cast<std::uint32_t>(second), index.multiplier);
    const std::uint64_t differ = (first ^ index.first[slot]) | ((second ^ index.second[slot]) & index.care[slot]);
    return {differ == 0, index.length[slot], index.code[slot]};
}

}  // namespace tavlon
