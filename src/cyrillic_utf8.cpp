#include "cyrillic_utf8.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

namespace tavlon {

namespace {

constexpr bool is_cyrillic_lead(unsigned char byte)
{
    return byte == 0xD0 || byte == 0xD1;  // the lead byte of every one of the 66 letters
}

constexpr bool is_trail(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// Places for the 128 forms D0 80-BF and D1 80-BF.
constexpr std::size_t utf8_slot(unsigned char lead, unsigned char trail)
{
    return std::size_t{lead & 1u} << 6 | (trail & 0x3Fu);
}

constexpr std::array<std::int8_t, 128> letters_by_utf8 = [] {
    std::array<std::int8_t, 128> letters{};
    for (std::int8_t& letter : letters) {
        letter = -1;
    }
    for (int k = 0; k < CYRILLIC_COUNT; ++k) {
        const Utf8Letter form = cyrillic_utf8(k);
        letters[utf8_slot(form.lead, form.trail)] = static_cast<std::int8_t>(k);
    }
    return letters;
}();

std::string_view name_in(std::string_view escape)
{
    return escape.substr(ESCAPE_HEAD_LENGTH, escape.size() - ESCAPE_HEAD_LENGTH - ESCAPE_TAIL_LENGTH);
}

// What converting the piece at the front of the input did: an escape or a
// letter replaced, or one byte copied. Nothing is consumed where, unless the
// input has ended, the rest could still become an escape or a letter.
struct Piece {
    std::size_t consumed;
    std::size_t produced;
};

// No piece of output is longer than an escape.
constexpr std::size_t MAX_PIECE = MAX_ESCAPE_LENGTH;

struct EscapeMatch {
    int letter;  // -1 when no escape starts here
    std::size_t length;
};

// The escape at the start of text[0, available). Without MAX_ESCAPE_LENGTH
// bytes, a miss is final only at the end of the input.
EscapeMatch match_escape(const unsigned char* text, std::size_t available)
{
    constexpr EscapeMatch none{-1, 0};
    if (available < ESCAPE_HEAD_LENGTH || std::memcmp(text, ESCAPE_HEAD, ESCAPE_HEAD_LENGTH) != 0) {
        return none;
    }
    const unsigned char* const name = text + ESCAPE_HEAD_LENGTH;
    const std::size_t left = available - ESCAPE_HEAD_LENGTH;
    const auto* const tail =
        static_cast<const unsigned char*>(std::memchr(name, ESCAPE_TAIL[0], std::min(left, MAX_NAME_LENGTH + 1)));
    if (tail == nullptr) {
        return none;
    }
    const auto name_length = static_cast<std::size_t>(tail - name);
    if (left - name_length < ESCAPE_TAIL_LENGTH || std::memcmp(tail, ESCAPE_TAIL, ESCAPE_TAIL_LENGTH) != 0) {
        return none;
    }
    const int letter = find_cyrillic_name(name, name_length);
    return letter < 0 ? none : EscapeMatch{letter, ESCAPE_HEAD_LENGTH + name_length + ESCAPE_TAIL_LENGTH};
}

Piece escape_to_utf8(const unsigned char* in, std::size_t available, bool input_ended, unsigned char* out)
{
    if (in[0] == '\\') {
        const EscapeMatch match = match_escape(in, available);
        if (match.letter >= 0) {
            const Utf8Letter form = cyrillic_utf8(match.letter);
            out[0] = form.lead;
            out[1] = form.trail;
            return {match.length, 2};
        }
        if (available < MAX_ESCAPE_LENGTH && !input_ended) {
            return {0, 0};
        }
    }
    out[0] = in[0];
    return {1, 1};
}

Piece utf8_to_escape(const unsigned char* in, std::size_t available, bool input_ended, unsigned char* out)
{
    if (available >= 2) {
        const int letter = find_cyrillic_utf8(in[0], in[1]);
        if (letter >= 0) {
            const std::string_view escape = cyrillic_escapes[static_cast<std::size_t>(letter)];
            std::memcpy(out, escape.data(), escape.size());
            return {2, escape.size()};
        }
    } else if (is_cyrillic_lead(in[0]) && !input_ended) {
        return {0, 0};
    }
    out[0] = in[0];
    return {1, 1};
}

// What converting a block did: it stops when its input runs out, when the
// output may lack room for the next piece, or at a piece that must wait.
struct Step {
    std::size_t consumed;
    std::size_t produced;
    bool output_full;  // call again, after writing, for the rest of the input
};

using PieceConverter = Piece (*)(const unsigned char* in, std::size_t available, bool input_ended,
                                 unsigned char* out);

template <PieceConverter convert_piece>
Step convert_block(const unsigned char* in, std::size_t length, bool input_ended, unsigned char* out,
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

// The read loop of both directions: what a block leaves unconverted at its
// end is moved to the front and finished with the next read.
template <PieceConverter convert_piece>
ConvertResult convert_blocks(ByteSource& input, ByteSink& output)
{
    // On the heap, once per stream: threads with small stacks could not hold them.
    const std::unique_ptr<unsigned char[]> storage(new unsigned char[2 * UTF8_CHUNK_SIZE]);
    unsigned char* const in = storage.get();
    unsigned char* const out = in + UTF8_CHUNK_SIZE;
    std::size_t held = 0;
    for (;;) {
        const ReadResult got = input.read(in + held, UTF8_CHUNK_SIZE - held);
        if (got.error != 0) {
            return {ConvertStatus::read_failed, got.error};
        }
        const bool ended = got.count == 0;
        const std::size_t length = held + got.count;
        std::size_t done = 0;
        Step step{};
        do {
            step = convert_block<convert_piece>(in + done, length - done, ended, out, UTF8_CHUNK_SIZE);
            if (step.produced > 0) {
                const int error = output.write(out, step.produced);
                if (error != 0) {
                    return {ConvertStatus::write_failed, error};
                }
            }
            done += step.consumed;
        } while (step.output_full);
        if (ended) {
            return {ConvertStatus::ok, 0};
        }
        held = length - done;
        std::memmove(in, in + done, held);
    }
}

// Whether text is well-formed UTF-8: no stray trail byte, no form cut
// short, too long, a surrogate or past U+10FFFF.
bool is_utf8(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        std::size_t trails = 0;
        unsigned char low = 0x80;  // the bounds of the first trail byte
        unsigned char high = 0xBF;
        if (byte < 0x80) {
            trails = 0;
        } else if (byte >= 0xC2 && byte <= 0xDF) {
            trails = 1;
        } else if (byte >= 0xE0 && byte <= 0xEF) {
            trails = 2;
            low = byte == 0xE0 ? 0xA0 : 0x80;
            high = byte == 0xED ? 0x9F : 0xBF;
        } else if (byte >= 0xF0 && byte <= 0xF4) {
            trails = 3;
            low = byte == 0xF0 ? 0x90 : 0x80;
            high = byte == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        if (text.size() - i - 1 < trails) {
            return false;
        }
        for (std::size_t t = 1; t <= trails; ++t) {
            const auto trail = static_cast<unsigned char>(text[i + t]);
            if (t == 1 ? trail < low || trail > high : !is_trail(trail)) {
                return false;
            }
        }
        i += 1 + trails;
    }
    return true;
}

}  // namespace

int find_cyrillic_utf8(unsigned char lead, unsigned char trail)
{
    if (!is_cyrillic_lead(lead) || !is_trail(trail)) {
        return -1;
    }
    return letters_by_utf8[utf8_slot(lead, trail)];
}

int find_cyrillic_name(const unsigned char* name, std::size_t length)
{
    const int letter = find_letter(name, length);
    if (letter >= 0) {
        return letter;
    }
    const std::string_view wanted(reinterpret_cast<const char*>(name), length);
    for (const int yo : {CAPITAL_YO, SMALL_YO}) {
        if (wanted == name_in(cyrillic_escapes[static_cast<std::size_t>(yo)])) {
            return yo;
        }
    }
    return -1;
}

std::string hide_8bit_bytes(std::string_view style)
{
    if (is_utf8(style)) {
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

ConvertResult escapes_to_utf8(ByteSource& input, ByteSink& output)
{
    return convert_blocks<escape_to_utf8>(input, output);
}

ConvertResult utf8_to_escapes(ByteSource& input, ByteSink& output)
{
    return convert_blocks<utf8_to_escape>(input, output);
}

}  // namespace tavlon
