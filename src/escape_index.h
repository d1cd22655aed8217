// The 64 escapes by three of their bytes, so that the transcoder checks a
// candidate escape against the one entry it can be, in two word compares.
// The three bytes are the last of the shortest escape, so lie inside every
// escape, and differ between any two (checked as the table is built).
#pragma once

#include <cstddef>
#include <cstdint>

#include "backslash_scan.h"
#include "letter_index.h"
#include "letter_table.h"

namespace tavlon {

namespace escape_index_detail {

constexpr std::size_t KEY_OFFSET = MIN_ESCAPE_LENGTH - 3;
constexpr std::size_t SLOT_BITS = 9;
constexpr std::size_t SLOT_COUNT = std::size_t{1} << SLOT_BITS;

// An escape's bytes after its backslash, as two words, with the bytes past
// its end masked off in the second (the first is always whole). An empty
// slot wants bytes 0xFF after the backslash, where every candidate has an
// I, or a zero past the end of the data. 32 bytes, so a slot is one shift away.
struct alignas(32) Slot {
    std::uint64_t text[2] = {~std::uint64_t{0}, 0};
    std::uint64_t care = ~std::uint64_t{0};
    std::uint8_t length = 0;
    std::uint8_t code = 0;
};

struct Index {
    Slot slots[SLOT_COUNT];  // first, so a slot's address is one add from its offset
    std::uint64_t multiplier = 0;
};

constexpr std::size_t length_of(int k)
{
    std::size_t length = 0;
    while (escape_texts[k][length] != '\0') {
        ++length;
    }
    return length;
}

// The key bytes where they lie in the second word, not shifted down.
constexpr std::uint64_t KEY_MASK = std::uint64_t{0xFFFFFF} << (8 * (KEY_OFFSET - 9));

constexpr std::uint64_t key_of(int k)
{
    return pack_bytes(escape_texts[k] + KEY_OFFSET, 3) << (8 * (KEY_OFFSET - 9));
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

constexpr Slot slot_for(int k)
{
    const std::size_t length = length_of(k);
    const std::size_t after_slash = length - 1;
    Slot slot;
    slot.text[0] = pack_bytes(escape_texts[k] + 1, after_slash < 8 ? after_slash : 8);
    slot.text[1] = after_slash > 8 ? pack_bytes(escape_texts[k] + 9, after_slash - 8) : 0;
    slot.care = low_bytes(after_slash - 8);
    slot.length = static_cast<std::uint8_t>(length);
    slot.code = letter_codes[static_cast<std::size_t>(k)];
    return slot;
}

constexpr Index build()
{
    static_assert(MAX_ESCAPE_LENGTH <= 17, "an escape must fit its backslash and two words");
    static_assert(MIN_ESCAPE_LENGTH > 9, "every escape fills the first word");
    static_assert(KEY_OFFSET >= 9 && KEY_OFFSET + 3 <= 17, "the key is taken from the second word");
    Index index{};
    index.multiplier = injective_multiplier<SLOT_BITS>(key_of);
    for (int k = 0; k < LETTER_COUNT; ++k) {
        index.slots[slot_of(key_of(k), index.multiplier)] = slot_for(k);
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
    const Slot& slot = index.slots[slot_of(second & KEY_MASK, index.multiplier)];
    const std::uint64_t differ = (first ^ slot.text[0]) | ((second ^ slot.text[1]) & slot.care);
    return {differ == 0, slot.length, slot.code};
}

}  // namespace tavlon
