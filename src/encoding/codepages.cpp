#include "encoding/codepages.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <utility>

#include "encoding/piecewise_conversion.h"
#include "encoding/latex_escapes.h"
#include "encoding/declared_pages.h"
#include "engine/utf8.h"

namespace tavlon {

namespace {

constexpr char32_t PRIVATE_USE_BASE = 0xF780;

// Every character here lies in the Basic Multilingual Plane, past ASCII:
// two or three bytes of UTF-8, packed first byte highest. Two-byte forms
// stay below 10000, three-byte ones start at E0A080.
constexpr std::uint32_t packed_utf8(char32_t code)
{
    unsigned char form[4] = {};
    const std::size_t length = engine::encode_utf8(code, form);
    std::uint32_t packed = 0;
    for (std::size_t i = 0; i < length; ++i) {
        packed = packed << 8 | form[i];
    }
    return packed;
}

constexpr bool in_range(const DeclaredPage& declared)
{
    for (const char32_t code : declared.characters) {
        if (code != 0 && (code < 0x80 || (code >= 0xD800 && code < 0xE000) || code > 0xFFFF)) {
            return false;
        }
    }
    return true;
}

}  // namespace

struct Codepage {
    std::string_view name;
    std::array<std::uint32_t, HIGH_BYTES> utf8;  // of byte 80 + k, packed
    // The same forms in increasing order, for the way back, and their bytes.
    std::array<std::uint32_t, HIGH_BYTES> sorted_utf8;
    std::array<unsigned char, HIGH_BYTES> bytes;
};

namespace {

constexpr Codepage build(const DeclaredPage& declared)
{
    Codepage page{declared.name, {}, {}, {}};
    for (std::size_t k = 0; k < HIGH_BYTES; ++k) {
        const char32_t code = declared.characters[k];
        const std::uint32_t form = packed_utf8(code != 0 ? code : PRIVATE_USE_BASE + static_cast<char32_t>(k));
        page.utf8[k] = form;
        std::size_t at = k;  // insertion sort: constexpr, and the pages are nearly in order
        for (; at > 0 && page.sorted_utf8[at - 1] > form; --at) {
            page.sorted_utf8[at] = page.sorted_utf8[at - 1];
            page.bytes[at] = page.bytes[at - 1];
        }
        page.sorted_utf8[at] = form;
        page.bytes[at] = static_cast<unsigned char>(0x80 + k);
    }
    return page;
}

constexpr std::size_t PAGE_COUNT = std::size(DECLARED_PAGES);

// Each page built in a constant evaluation of its own, so that no compiler
// runs out of steps as the bundle grows.
template <std::size_t P>
constexpr Codepage BUILT = build(DECLARED_PAGES[P]);

template <std::size_t... P>
constexpr std::array<Codepage, PAGE_COUNT> build_all(std::index_sequence<P...>)
{
    return {BUILT<P>...};
}

constexpr std::array<Codepage, PAGE_COUNT> CODEPAGES = build_all(std::make_index_sequence<PAGE_COUNT>());

// Each form belongs to one byte alone, so that every byte comes back.
constexpr bool one_to_one()
{
    for (std::size_t p = 0; p < PAGE_COUNT; ++p) {
        if (!in_range(DECLARED_PAGES[p])) {
            return false;
        }
        for (std::size_t k = 1; k < HIGH_BYTES; ++k) {
            if (CODEPAGES[p].sorted_utf8[k - 1] >= CODEPAGES[p].sorted_utf8[k]) {
                return false;
            }
        }
    }
    return true;
}
static_assert(one_to_one(), "a code page gives two bytes one character, or one outside U+0080-U+FFFF");

// Up to three bytes of UTF-8 for each byte read.
constexpr std::size_t MAX_FORM_LENGTH = 3;

std::size_t bytes_to_utf8(const Codepage& page, const unsigned char* in, std::size_t length, unsigned char* out)
{
    std::size_t o = 0;
    for (std::size_t i = 0; i < length; ++i) {
        const unsigned char byte = in[i];
        if (byte < 0x80) {
            out[o++] = byte;
            continue;
        }
        const std::uint32_t form = page.utf8[byte - 0x80u];
        if (form > 0xFFFF) {
            out[o++] = static_cast<unsigned char>(form >> 16);
        }
        out[o++] = static_cast<unsigned char>(form >> 8);
        out[o++] = static_cast<unsigned char>(form);
    }
    return o;
}

// The byte whose form is the packed one, or -1.
int find_byte(const Codepage& page, std::uint32_t form)
{
    const auto* const begin = page.sorted_utf8.data();
    const auto* const end = begin + HIGH_BYTES;
    const auto* const at = std::lower_bound(begin, end, form);
    return at != end && *at == form ? page.bytes[static_cast<std::size_t>(at - begin)] : -1;
}

// Converts in[0, length) into out, which has room bytes. Stops where out may
// lack room for the next piece; unless the input has ended, a form cut
// short at the end is held back, to be finished with the next read.
BlockStep utf8_to_bytes(const Codepage& page, bool escape_others, const unsigned char* in, std::size_t length,
                   bool input_ended, unsigned char* out, std::size_t room)
{
    std::size_t i = 0;
    std::size_t o = 0;
    while (i < length) {
        if (room - o < LONGEST_ESCAPE) {
            return {i, o, true};
        }
        const unsigned char lead = in[i];
        // The leads of the forms of U+0080-U+FFFF; others are copied at once.
        const std::size_t size = lead < 0xC2 || lead > 0xEF ? 1 : lead < 0xE0 ? 2 : 3;
        if (size > 1) {
            if (length - i < size) {
                if (!input_ended) {
                    break;
                }
            } else {
                std::uint32_t form = 0;
                for (std::size_t t = 0; t < size; ++t) {
                    form = form << 8 | in[i + t];
                }
                const int byte = find_byte(page, form);
                if (byte >= 0) {
                    out[o++] = static_cast<unsigned char>(byte);
                    i += size;
                    continue;
                }
                const std::string_view escape = escape_others ? escape_of_utf8(in + i, size) : std::string_view();
                if (!escape.empty()) {
                    std::memcpy(out + o, escape.data(), escape.size());
                    o += escape.size();
                    i += size;
                    continue;
                }
            }
        }
        out[o++] = lead;
        ++i;
    }
    return {i, o, false};
}

}  // namespace

char32_t codepage_character(const Codepage& page, unsigned char byte)
{
    const std::uint32_t form = page.utf8[byte - 0x80u];
    const unsigned char bytes[3] = {static_cast<unsigned char>(form >> 16), static_cast<unsigned char>(form >> 8),
                                    static_cast<unsigned char>(form)};
    const std::size_t skip = form > 0xFFFF ? 0 : 1;
    return engine::first_code_point({reinterpret_cast<const char*>(bytes) + skip, 3 - skip}).first;
}

int codepage_byte(const Codepage& page, char32_t code)
{
    return code < 0x80 || code > 0xFFFF ? -1 : find_byte(page, packed_utf8(code));
}

const Codepage* find_codepage(std::string_view name)
{
    for (const Codepage& page : CODEPAGES) {
        if (page.name == name) {
            return &page;
        }
    }
    return nullptr;
}

ConvertResult codepage_to_utf8(const Codepage& page, ByteSource& input, ByteSink& output)
{
    // On the heap, once per stream: threads with small stacks could not hold them.
    const std::unique_ptr<unsigned char[]> storage(new unsigned char[(1 + MAX_FORM_LENGTH) * CODEPAGE_CHUNK_SIZE]);
    unsigned char* const in = storage.get();
    unsigned char* const out = in + CODEPAGE_CHUNK_SIZE;
    for (;;) {
        const ReadResult got = input.read(in, CODEPAGE_CHUNK_SIZE);
        if (got.error != 0) {
            return {ConvertStatus::read_failed, got.error};
        }
        if (got.count == 0) {
            return {ConvertStatus::ok, 0};
        }
        const int error = output.write(out, bytes_to_utf8(page, in, got.count, out));
        if (error != 0) {
            return {ConvertStatus::write_failed, error};
        }
    }
}

ConvertResult utf8_to_codepage(const Codepage& page, ByteSource& input, ByteSink& output, bool escape_others)
{
    return convert_in_blocks(input, output, CODEPAGE_CHUNK_SIZE,
                             [&page, escape_others](const unsigned char* in, std::size_t length, bool ended,
                                                    unsigned char* out, std::size_t room) {
                                 return utf8_to_bytes(page, escape_others, in, length, ended, out, room);
                             });
}

}  // namespace tavlon
