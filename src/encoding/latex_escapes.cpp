#include "encoding/latex_escapes.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "encoding/piecewise_conversion.h"
#include "engine/utf8.h"
#include "encoding/perfect_hash.h"

namespace tavlon {

namespace {

// Entries are numbered in one byte; NONE marks an empty place.
constexpr std::uint8_t NONE = 0xFF;
static_assert(ESCAPED_COUNT < NONE, "an entry's number must fit a byte");

// Each entry's escape and UTF-8 form in a row of fixed size, so that either
// is written with one copy of constant size.
constexpr std::size_t ESCAPE_ROW = 32;
constexpr std::size_t FORM_ROW = 4;
static_assert(LONGEST_ESCAPE <= ESCAPE_ROW, "every escape must fit its row");

constexpr char TAIL_END = ESCAPE_TAIL[ESCAPE_TAIL_LENGTH - 1];  // the closing brace

// Names must be told apart by the first closing brace, and characters by
// their forms of two or three bytes, the only ones the look-up decodes.
constexpr bool table_is_sound()
{
    for (int k = 0; k < ESCAPED_COUNT; ++k) {
        const EscapedCharacter& a = ESCAPED_CHARACTERS[k];
        const std::size_t length = name_length(a.name);
        if (length == 0 || a.code_point < 0x80 || a.code_point > 0xFFFF ||
            (a.code_point >= 0xD800 && a.code_point <= 0xDFFF)) {
            return false;
        }
        for (std::size_t i = 0; i < length; ++i) {
            if (a.name[i] == TAIL_END) {
                return false;
            }
        }
        for (int j = 0; j < k; ++j) {
            const EscapedCharacter& b = ESCAPED_CHARACTERS[j];
            if (a.code_point == b.code_point || std::string_view(a.name) == std::string_view(b.name)) {
                return false;
            }
        }
    }
    return true;
}
static_assert(table_is_sound(), "every name and code point once, each code point two or three bytes in UTF-8");

struct Forms {
    char escape[ESCAPED_COUNT][ESCAPE_ROW];
    std::uint8_t escape_length[ESCAPED_COUNT];
    unsigned char utf8[ESCAPED_COUNT][FORM_ROW];
    std::uint8_t utf8_length[ESCAPED_COUNT];
};

constexpr Forms build_forms()
{
    Forms forms{};
    for (int k = 0; k < ESCAPED_COUNT; ++k) {
        const EscapedCharacter& character = ESCAPED_CHARACTERS[k];
        std::size_t length = 0;
        const char* const parts[] = {ESCAPE_HEAD, character.name, ESCAPE_TAIL};
        for (const char* part : parts) {
            for (std::size_t i = 0; part[i] != '\0'; ++i) {
                forms.escape[k][length++] = part[i];
            }
        }
        forms.escape_length[k] = static_cast<std::uint8_t>(length);
        forms.utf8_length[k] = static_cast<std::uint8_t>(engine::encode_utf8(character.code_point, forms.utf8[k]));
    }
    return forms;
}

constexpr Forms forms = build_forms();

// Names by a perfect hash that the compiler finds: one multiply picks the
// only entry a name can be, and comparing a few words settles it.
constexpr std::size_t NAME_WORDS = (LONGEST_NAME + 7) / 8;

// A name's bytes in words, first byte lowest, zero past its end.
struct PackedName {
    std::uint64_t word[NAME_WORDS];
};

template <typename Byte>
constexpr PackedName pack_name(const Byte* name, std::size_t length)
{
    PackedName packed{};
    for (std::size_t i = 0; i < length; ++i) {
        packed.word[i / 8] |= std::uint64_t{static_cast<unsigned char>(name[i])} << (8 * (i % 8));
    }
    return packed;
}

constexpr std::uint64_t name_key(const PackedName& name)
{
    std::uint64_t key = 0;
    for (std::size_t i = 0; i < NAME_WORDS; ++i) {
        key += name.word[i] * (0xD6E8FEB86659FD93u + 2 * i);
    }
    return key;
}

constexpr std::size_t NAME_SLOT_BITS = 12;  // 4096 slots: a multiplier is quick to find

constexpr std::size_t name_slot(std::uint64_t key, std::uint64_t multiplier)
{
    return hash_slot(key, multiplier, NAME_SLOT_BITS);
}

struct NameIndex {
    std::uint64_t multiplier;
    std::uint8_t entry[std::size_t{1} << NAME_SLOT_BITS];
    PackedName name[ESCAPED_COUNT];
};

constexpr NameIndex build_name_index()
{
    NameIndex index{};
    for (int k = 0; k < ESCAPED_COUNT; ++k) {
        const char* const name = ESCAPED_CHARACTERS[k].name;
        index.name[k] = pack_name(name, name_length(name));
    }
    index.multiplier = injective_multiplier<NAME_SLOT_BITS>(
        ESCAPED_COUNT, [&index](int k) { return name_key(index.name[k]); });
    for (std::uint8_t& entry : index.entry) {
        entry = NONE;
    }
    for (int k = 0; k < ESCAPED_COUNT; ++k) {
        index.entry[name_slot(name_key(index.name[k]), index.multiplier)] = static_cast<std::uint8_t>(k);
    }
    return index;
}

constexpr NameIndex name_index = build_name_index();

// pack_name at run time: whole words loaded where readable bytes allow,
// the bytes past the name masked off.
PackedName load_name(const unsigned char* name, std::size_t length, std::size_t readable)
{
    if (readable < NAME_WORDS * 8) {
        return pack_name(name, length);
    }
    PackedName packed{};
    for (std::size_t i = 0; i < NAME_WORDS && 8 * i < length; ++i) {
        const std::size_t left = length - 8 * i;
        const std::uint64_t word = load_bytes(name + 8 * i);
        packed.word[i] = left >= 8 ? word : word & ((std::uint64_t{1} << (8 * left)) - 1);
    }
    return packed;
}

// The entry whose name is exactly name[0, length), or -1; readable bytes
// from name on.
int find_name(const unsigned char* name, std::size_t length, std::size_t readable)
{
    if (length > LONGEST_NAME) {
        return -1;
    }
    const PackedName packed = load_name(name, length, readable);
    const std::uint8_t entry = name_index.entry[name_slot(name_key(packed), name_index.multiplier)];
    if (entry == NONE || forms.escape_length[entry] != ESCAPE_HEAD_LENGTH + length + ESCAPE_TAIL_LENGTH) {
        return -1;
    }
    std::uint64_t differ = 0;
    for (std::size_t i = 0; i < NAME_WORDS; ++i) {
        differ |= packed.word[i] ^ name_index.name[entry].word[i];
    }
    return differ == 0 ? entry : -1;
}

// Characters by their code point: a page of 64 places for each run of 64
// code points that holds one, found from the code point's other bits.
constexpr std::size_t PAGE_BITS = 6;
constexpr std::size_t PAGE_SIZE = std::size_t{1} << PAGE_BITS;
constexpr std::size_t PAGE_RUNS = std::size_t{0x10000} >> PAGE_BITS;

constexpr std::size_t count_pages()
{
    bool used[PAGE_RUNS] = {};
    std::size_t count = 0;
    for (const EscapedCharacter& character : ESCAPED_CHARACTERS) {
        const std::size_t run = character.code_point >> PAGE_BITS;
        count += used[run] ? 0 : 1;
        used[run] = true;
    }
    return count;
}

constexpr std::size_t PAGE_COUNT = count_pages() + 1;  // page 0 is empty
static_assert(PAGE_COUNT <= 256, "a page's number must fit a byte");

struct Utf8Index {
    std::uint8_t form_length[256];  // by lead byte: 2 or 3, or 0 where no form in the table starts
    std::uint8_t page[PAGE_RUNS];
    std::uint8_t entry[PAGE_COUNT][PAGE_SIZE];
};

constexpr Utf8Index build_utf8_index()
{
    Utf8Index index{};
    for (std::uint8_t& entry : index.entry[0]) {
        entry = NONE;
    }
    std::size_t pages = 1;
    for (int k = 0; k < ESCAPED_COUNT; ++k) {
        const char32_t code = ESCAPED_CHARACTERS[k].code_point;
        std::uint8_t& page = index.page[code >> PAGE_BITS];
        if (page == 0) {
            page = static_cast<std::uint8_t>(pages++);
            for (std::uint8_t& entry : index.entry[page]) {
                entry = NONE;
            }
        }
        index.entry[page][code & (PAGE_SIZE - 1)] = static_cast<std::uint8_t>(k);
        index.form_length[forms.utf8[k][0]] = forms.utf8_length[k];
    }
    return index;
}

constexpr Utf8Index utf8_index = build_utf8_index();

// The entry whose UTF-8 form is form[0, length), length being what the
// lead byte says, or -1.
int find_utf8(const unsigned char* form, std::size_t length)
{
    const auto [code, read] = engine::first_code_point({reinterpret_cast<const char*>(form), length});
    if (read != length) {
        return -1;
    }
    const std::uint8_t entry = utf8_index.entry[utf8_index.page[code >> PAGE_BITS]][code & (PAGE_SIZE - 1)];
    return entry == NONE ? -1 : entry;
}

// What converting the piece at the front of the input did: an escape or a
// character replaced, or one byte copied. Nothing is consumed where, unless
// the input has ended, the rest could still become an escape or a form.
struct Piece {
    std::size_t consumed;
    std::size_t produced;
};

// Room for the longest piece of output, as rows are copied whole.
constexpr std::size_t MAX_PIECE = ESCAPE_ROW > FORM_ROW ? ESCAPE_ROW : FORM_ROW;

// The entry whose escape starts text[0, available), or -1. Names hold no
// closing brace, so the first one ends the only escape that can start here.
// Without LONGEST_ESCAPE bytes, a miss is final only at the end of the input.
int match_escape(const unsigned char* text, std::size_t available)
{
    if (available < ESCAPE_HEAD_LENGTH || std::memcmp(text, ESCAPE_HEAD, ESCAPE_HEAD_LENGTH) != 0) {
        return -1;
    }
    const unsigned char* const name = text + ESCAPE_HEAD_LENGTH;
    const std::size_t left = available - ESCAPE_HEAD_LENGTH;
    // A name is a few bytes: a loop finds its end sooner than a call to memchr.
    const std::size_t span = std::min(left, LONGEST_NAME + ESCAPE_TAIL_LENGTH);
    std::size_t to_end = 0;
    while (to_end < span && name[to_end] != TAIL_END) {
        ++to_end;
    }
    if (to_end == span) {
        return -1;
    }
    const unsigned char* const end = name + to_end;
    const auto through_tail = static_cast<std::size_t>(end - name) + 1;
    if (through_tail <= ESCAPE_TAIL_LENGTH ||
        std::memcmp(end + 1 - ESCAPE_TAIL_LENGTH, ESCAPE_TAIL, ESCAPE_TAIL_LENGTH) != 0) {
        return -1;
    }
    return find_name(name, through_tail - ESCAPE_TAIL_LENGTH, left);
}

Piece escape_to_utf8(const unsigned char* in, std::size_t available, bool input_ended, unsigned char* out)
{
    if (in[0] == '\\') {
        const int entry = match_escape(in, available);
        if (entry >= 0) {
            std::memcpy(out, forms.utf8[entry], FORM_ROW);
            return {forms.escape_length[entry], forms.utf8_length[entry]};
        }
        if (available < LONGEST_ESCAPE && !input_ended) {
            return {0, 0};
        }
    }
    out[0] = in[0];
    return {1, 1};
}

Piece utf8_to_escape(const unsigned char* in, std::size_t available, bool input_ended, unsigned char* out)
{
    const std::size_t length = utf8_index.form_length[in[0]];
    if (length != 0) {
        if (available >= length) {
            const int entry = find_utf8(in, length);
            if (entry >= 0) {
                std::memcpy(out, forms.escape[entry], ESCAPE_ROW);
                return {length, forms.escape_length[entry]};
            }
        } else if (!input_ended) {
            return {0, 0};
        }
    }
    out[0] = in[0];
    return {1, 1};
}

using PieceConverter = Piece (*)(const unsigned char* in, std::size_t available, bool input_ended,
                                 unsigned char* out);

template <PieceConverter convert_piece>
BlockStep convert_block(const unsigned char* in, std::size_t length, bool input_ended, unsigned char* out,
                   std::size_t room)
{
    std::size_t i = 0;
    std::size_t o = 0;
    while (i < length) {
        if (room - o < MAX_PIECE) {
            return {i, o, true};
        }
        const Piece piece = convert_piece(in + i, length - i, input_ended, out + o);
        if (piece.consumed == 0) {
            break;
        }
        i += piece.consumed;
        o += piece.produced;
    }
    return {i, o, false};
}

}  // namespace

std::string hide_8bit_bytes(std::string_view style)
{
    if (engine::valid_utf8_length(style) == style.size()) {
        return std::string(style);
    }
    static constexpr char HEX[] = "0123456789abcdef";
    std::string hidden;
    hidden.reserve(style.size());
    for (const char c : style) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            hidden += c;
        } else {
            hidden += {'^', '^', HEX[byte >> 4], HEX[byte & 0xF]};
        }
    }
    return hidden;
}

std::string_view escape_of_utf8(const unsigned char* form, std::size_t length)
{
    if (length == 0 || utf8_index.form_length[form[0]] != length) {
        return {};
    }
    const int entry = find_utf8(form, length);
    return entry < 0 ? std::string_view() : std::string_view(forms.escape[entry], forms.escape_length[entry]);
}

std::size_t match_table_escape(const unsigned char* text, std::size_t available, char32_t& code)
{
    const int entry = match_escape(text, available);
    if (entry < 0) {
        return 0;
    }
    code = ESCAPED_CHARACTERS[entry].code_point;
    return forms.escape_length[entry];
}

ConvertResult escapes_to_utf8(ByteSource& input, ByteSink& output)
{
    return convert_in_blocks(input, output, UTF8_CHUNK_SIZE, convert_block<escape_to_utf8>);
}

ConvertResult utf8_to_escapes(ByteSource& input, ByteSink& output)
{
    return convert_in_blocks(input, output, UTF8_CHUNK_SIZE, convert_block<utf8_to_escape>);
}

}  // namespace tavlon
