// The pieces of the perfect hashes the compiler builds over the escapes, so
// that an escape is found with one multiply and a compare.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tavlon {

// Up to eight bytes as one integer, first byte lowest, the rest zero: the
// form in which names are keyed here and in which the transcoder loads text.
template <typename Byte>
constexpr std::uint64_t pack_bytes(const Byte* bytes, std::size_t length)
{
    std::uint64_t key = 0;
    for (std::size_t i = 0; i < length; ++i) {
        key |= std::uint64_t{static_cast<unsigned char>(bytes[i])} << (8 * i);
    }
    return key;
}

// Eight bytes from p as one integer, first byte lowest (as pack_bytes
// keys them), on any host.
inline std::uint64_t load_bytes(const unsigned char* p)
{
    std::uint64_t value = 0;
    std::memcpy(&value, p, sizeof value);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    value = __builtin_bswap64(value);
#endif
    return value;
}

// The slot of key among 2^slot_bits: the top bits of one multiply.
constexpr std::size_t hash_slot(std::uint64_t key, std::uint64_t multiplier, std::size_t slot_bits)
{
    return static_cast<std::size_t>((key * multiplier) >> (64 - slot_bits));
}

// The first odd multiplier of a fixed sequence under which the keys of the
// count entries, key_of(k), all have slots of their own.
template <std::size_t SLOT_BITS, typename KeyOf>
constexpr std::uint64_t injective_multiplier(int count, KeyOf key_of)
{
    std::uint64_t candidate = 0x9E3779B97F4A7C15u;
    for (;;) {
        bool taken[std::size_t{1} << SLOT_BITS] = {};
        bool injective = true;
        for (int k = 0; k < count && injective; ++k) {
            const std::size_t slot = hash_slot(key_of(k), candidate, SLOT_BITS);
            injective = !taken[slot];
            taken[slot] = true;
        }
        if (injective) {
            return candidate;
        }
        candidate = candidate * 6364136223846793005u + 1442695040888963407u;
        candidate |= 1;
    }
}

}  // namespace tavlon
