/*
 * Tests the code page converters through in-memory streams. It covers find_codepage lookups, bytes
 * known from each encoding's tables, the bytes-to-UTF-8 round trip under every read split, and
 * UTF-8 that a page cannot encode passing through. It also covers read and write failures and the
 * escape fallback on the way back. The helpers look a page up by name, run one converter over a
 * MemorySource whose read sizes can be scripted, and return the sink's text or a message, so every
 * check compares strings.
 */
#include "encoding/codepages.h"

#include <cerrno>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "memory_streams.h"

namespace tavlon {
namespace {

using namespace std::literals;

// Every 8-bit input encoding of LaTeX's Cyrillic bundle, of LaTeX itself,
// and iso-8859-7 of the Greek bundle.
const char* const NAMES[] = {"cp1251",   "cp855",    "cp866",   "cp866av",  "cp866mav", "cp866nav", "cp866tat",
                             "ctt",      "dbk",      "iso88595", "isoir111", "koi8-r",   "koi8-ru",  "koi8-u",
                             "maccyr",   "macukr",   "mik",     "mls",      "mnk",      "mos",      "ncc",
                             "pt154",    "pt254",    "ansinew", "applemac", "cp1250",   "cp1252",   "cp1257",
                             "cp437",    "cp437de",  "cp850",   "cp852",    "cp858",    "cp865",    "decmulti",
                             "latin1",   "latin10",  "latin2",  "latin3",   "latin4",   "latin5",   "latin9",
                             "macce",    "next",     "iso-8859-7"};

using PageConverter = ConvertResult (*)(const Codepage&, ByteSource&, ByteSink&);

// A missing page or a failed conversion comes back as text naming the cause, so it shows up as a
// string mismatch instead of stopping the test. read_sizes scripts how many bytes each read of the
// source returns; an empty list leaves the reads to MemorySource. Inside the body, the parameter
// convert hides this function's own name.
std::string convert(PageConverter convert, const char* name, std::string_view data,
                    std::vector<std::size_t> read_sizes = {})
{
    const Codepage* const page = find_codepage(name);
    if (page == nullptr) {
        return "no code page "s + name;
    }
    MemorySource source(data, std::move(read_sizes));
    StringSink sink;
    const ConvertResult result = convert(*page, source, sink);
    if (result.status != ConvertStatus::ok) {
        // result.error holds an errno value, as the failure test shows with EIO and ENOSPC.
        return "conversion failed: " + std::string(std::strerror(result.error));
    }
    return sink.text;
}

std::string to_utf8(const char* name, std::string_view bytes, std::vector<std::size_t> read_sizes = {})
{
    return convert(codepage_to_utf8, name, bytes, std::move(read_sizes));
}

// Gives utf8_to_codepage the PageConverter shape; the variant below passes true as its last
// argument, which the last test shows yields LaTeX escapes for characters the page lacks.
ConvertResult back_to_bytes(const Codepage& page, ByteSource& input, ByteSink& output)
{
    return utf8_to_codepage(page, input, output);
}

ConvertResult back_to_bytes_or_escapes(const Codepage& page, ByteSource& input, ByteSink& output)
{
    return utf8_to_codepage(page, input, output, true);
}

std::string to_bytes(const char* name, std::string_view utf8, std::vector<std::size_t> read_sizes = {})
{
    return convert(back_to_bytes, name, utf8, std::move(read_sizes));
}

// Builds the one-, two- or three-byte form. For example, U+0410 gives 0xC0|0x10 = 0xD0 and
// 0x80|0x10 = 0x90, and U+F780 gives EF 9E 80.
std::string utf8_of(char32_t code)
{
    if (code < 0x80) {
        return std::string(1, static_cast<char>(code));
    }
    if (code < 0x800) {
        return {static_cast<char>(0xC0 | code >> 6), static_cast<char>(0x80 | (code & 0x3F))};
    }
    return {static_cast<char>(0xE0 | code >> 12), static_cast<char>(0x80 | (code >> 6 & 0x3F)),
            static_cast<char>(0x80 | (code & 0x3F))};
}

// The code point of text when it is one well-formed UTF-8 character of two
// or three bytes, else 0.
char32_t only_character(std::string_view text)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    // Two-byte leads start at 0xC2 because 0xC0 and 0xC1 can only begin overlong forms.
    if (text.size() == 2 && byte(0) >= 0xC2 && byte(0) <= 0xDF && (byte(1) & 0xC0) == 0x80) {
        return static_cast<char32_t>((byte(0) & 0x1Fu) << 6 | (byte(1) & 0x3Fu));
    }
    if (text.size() == 3 && (byte(0) & 0xF0) == 0xE0 && (byte(1) & 0xC0) == 0x80 && (byte(2) & 0xC0) == 0x80) {
        const auto code = static_cast<char32_t>((byte(0) & 0x0Fu) << 12 | (byte(1) & 0x3Fu) << 6 | (byte(2) & 0x3Fu));
        // Rejects overlong three-byte forms (values below 0x800) and surrogates by returning 0,
        // which the caller's EXPECT_GE(code, 0x80) then catches.
        return code >= 0x800 && (code < 0xD800 || code > 0xDFFF) ? code : 0;
    }
    return 0;
}

// Bytes 0 to 255, once each, in order.
std::string all_bytes()
{
    std::string bytes;
    for (int b = 0; b < 256; ++b) {
        bytes += static_cast<char>(b);
    }
    return bytes;
}

TEST(Codepages, TheNamesInputencUses)
{
    std::set<const Codepage*> found;
    for (const char* name : NAMES) {
        EXPECT_NE(find_codepage(name), nullptr) << name;
        // The set holds distinct page pointers; comparing its size with the name count shows that
        // no two names share one page.
        found.insert(find_codepage(name));
    }
    EXPECT_EQ(found.size(), std::size(NAMES));
    // Lookup is exact. A wrong case, a missing hyphen, a trailing space or NUL, an unknown name,
    // and names of font encodings all return null. The sv literal keeps the NUL, so that name is 7
    // bytes long.
    const std::string_view others[] = {"", "CP1251", "latin11", "koi8r", "utf8", "cp1251 ", "koi8-r\0"sv, "t2aenc", "lcy"};
    for (const std::string_view other : others) {
        EXPECT_EQ(find_codepage(other), nullptr) << other;
    }
}

// Characters whose bytes are known from each encoding's own tables, and
// some that LaTeX's files spell otherwise than its Unicode maps.
TEST(Codepages, KnownCharacters)
{
    // Entries with a code of 0xF7xx are bytes the page leaves undeclared, mapped by the U+F780 +
    // (byte - 0x80) rule: cp1251 0x98 gives 0xF780 + 0x18 = 0xF798.
    const struct {
        const char* page;
        unsigned char byte;
        char32_t code;
    } cases[] = {
        {"cp1251", 0xC0, U'А'},  {"cp1251", 0xB8, U'ё'},   {"cp1251", 0xB9, U'№'},   {"koi8-r", 0xC1, U'а'},
        {"koi8-r", 0xA3, U'ё'},  {"koi8-u", 0xA4, U'є'},   {"koi8-u", 0xAD, U'ґ'},   {"cp866", 0x80, U'А'},
        {"iso88595", 0xB0, U'А'}, {"maccyr", 0x80, U'А'},   {"macukr", 0xB6, U'ґ'},   {"koi8-ru", 0xAE, U'ў'},
        {"cp855", 0x81, U'Ђ'},   {"cp1251", 0x81, U'Ѓ'},   {"cp1251", 0x85, U'…'},   {"cp1251", 0xAB, U'«'},
        {"cp1251", 0x88, U'€'},  {"cp1251", 0xA0, U'\u00A0'}, {"cp1251", 0xAD, U'\u00AD'}, {"maccyr", 0xA4, U'§'},
        {"maccyr", 0xB2, U'≤'},  {"koi8-r", 0x9D, U'²'},   {"koi8-r", 0x94, U'■'},   {"maccyr", 0xD0, U'–'},
        {"cp1251", 0x98, 0xF798}, {"koi8-r", 0x80, 0xF780}, {"iso88595", 0x9F, 0xF79F},
        {"latin1", 0xFC, U'ü'},  {"latin1", 0xDF, U'ß'},   {"latin2", 0xA3, U'Ł'},   {"latin2", 0xB1, U'ą'},
        {"cp1250", 0x8C, U'Ś'},  {"cp1252", 0x80, U'€'},   {"latin9", 0xA4, U'€'},   {"latin5", 0xFD, U'ı'},
        {"latin10", 0xAA, U'Ș'}, {"cp1257", 0xE0, U'ą'},   {"cp437", 0x81, U'ü'},    {"applemac", 0x8A, U'ä'},
        {"iso-8859-7", 0xE1, U'α'}, {"iso-8859-7", 0xDC, U'ά'}, {"iso-8859-7", 0xF2, U'ς'}, {"latin1", 0x85, 0xF785},
        {"cp1250", 0x96, U'–'},  {"latin3", 0xA1, U'Ħ'},
    };
    for (const auto& c : cases) {
        const std::string byte(1, static_cast<char>(c.byte));
        // Checking both directions for each pair means the byte and the character must map only to
        // each other.
        EXPECT_EQ(to_utf8(c.page, byte), utf8_of(c.code)) << c.page << " " << int{c.byte};
        EXPECT_EQ(to_bytes(c.page, utf8_of(c.code)), byte) << c.page << " " << int{c.byte};
    }
}

// Each byte from 80 up is one character of its own, past ASCII; those
// LaTeX's file leaves undeclared are U+F780 + (byte - 80).
TEST(Codepages, EveryHighByteIsOneCharacter)
{
    // undeclared is how many of a page's 128 high bytes are expected to land in U+F780 to U+F7FF.
    const struct {
        const char* page;
        int undeclared;
    } pages[] = {{"cp1251", 1},  {"koi8-r", 50},   {"koi8-u", 54}, {"koi8-ru", 38}, {"cp866", 48},
                 {"cp855", 28},  {"iso88595", 32}, {"maccyr", 0},  {"macukr", 0}};
    for (const auto& p : pages) {
        std::set<char32_t> characters;
        int undeclared = 0;
        for (int b = 0x80; b < 0x100; ++b) {
            // only_character returns 0 unless the output is a single two- or three-byte character,
            // so the check below fails on anything else, ASCII output included.
            const char32_t code = only_character(to_utf8(p.page, std::string(1, static_cast<char>(b))));
            EXPECT_GE(code, 0x80u) << p.page << " " << b;
            characters.insert(code);
            if (code >= 0xF780 && code <= 0xF7FF) {
                EXPECT_EQ(code, 0xF780u + static_cast<char32_t>(b - 0x80)) << p.page << " " << b;
                ++undeclared;
            }
        }
        // 128 distinct characters for 128 bytes make the high half one-to-one.
        EXPECT_EQ(characters.size(), 128u) << p.page;
        EXPECT_EQ(undeclared, p.undeclared) << p.page;
    }
}

// Code page to UTF-8 and back is the identity on all 256 bytes, ASCII is
// copied, and neither way depends on where a read ends.
TEST(Codepages, AllBytesRoundTripUnderEverySplit)
{
    // Repeating the high half and adding a few high bytes gives more multi-byte output characters
    // for a split to cut.
    const std::string bytes = all_bytes() + all_bytes().substr(0x80) + "\x80\xFF\xC0\xD0\x90";
    for (const char* name : NAMES) {
        const std::string utf8 = to_utf8(name, bytes);
        // Bytes below 0x80 map to themselves, so the first 128 bytes of the output equal the
        // input's.
        EXPECT_EQ(utf8.substr(0, 0x80), bytes.substr(0, 0x80)) << name;
        ASSERT_EQ(to_bytes(name, utf8), bytes) << name;
        // Each split scripts a first read of split bytes, then one read of the rest; the split
        // runs over every position in both directions.
        for (std::size_t split = 0; split <= bytes.size(); ++split) {
            ASSERT_EQ(to_utf8(name, bytes, {split, bytes.size()}), utf8) << name << ", split at " << split;
        }
        for (std::size_t split = 0; split <= utf8.size(); ++split) {
            ASSERT_EQ(to_bytes(name, utf8, {split, utf8.size()}), bytes) << name << ", split at " << split;
        }
        EXPECT_EQ(to_utf8(name, bytes, {1}), utf8) << name;
        EXPECT_EQ(to_bytes(name, utf8, {1}), bytes) << name;
    }
}

// UTF-8 that is not the form of one of the page's 128 characters passes.
TEST(Codepages, OtherUtf8PassesAsItIs)
{
    // A page character changes only when its form is complete and well formed. Overlong spellings
    // pass untouched even when their value is a page character: E0 90 90 decodes to U+0410, which
    // cp1251 has. A lead followed by another lead, by a NUL or by nothing passes, and the form
    // after it can still convert: D0 D0 90 gives D0 C0. Trail bytes outside a form pass. U+F7C0
    // passes in cp1251 because byte 0xC0 is declared there, so the page does not hold that
    // character.
    const struct {
        const char* what;
        const char* page;
        std::string input;
        std::string expected;
    } cases[] = {
        {"empty input", "cp1251", "", ""},
        {"letters the page lacks", "koi8-r", u8"ЇҐѓ", u8"ЇҐѓ"},
        {"a letter among them", "koi8-r", u8"ЇЖЇ", u8"Ї\xF6Ї"},
        {"other forms", "cp1251", u8"ᴫ€😀\U00010430", u8"ᴫ\x88😀\U00010430"},
        {"the dash iso88595 lacks", "iso88595", u8"—А", u8"—\xB0"},
        {"an undeclared byte's character where the byte is declared", "cp1251", utf8_of(0xF7C0), utf8_of(0xF7C0)},
        {"overlong forms", "cp1251", "\xE0\x90\x90\xC0\x80\xC1\x81", "\xE0\x90\x90\xC0\x80\xC1\x81"},
        {"a surrogate", "cp1251", "\xED\xA0\x80", "\xED\xA0\x80"},
        {"stray trail bytes", "cp1251", "\x90\xD0\x90\x90", "\x90\xC0\x90"},
        {"lone leads", "cp1251", "\xD0 \xD1\xE2\x80", "\xD0 \xD1\xE2\x80"},
        {"a lead before a letter", "cp1251", "\xD0\xD0\x90", "\xD0\xC0"},
        {"a cut three-byte form before a letter", "cp1251", "\xE2\x80\xD1\x91", "\xE2\x80\xB8"},
        {"zero bytes", "cp866", "\0\xD0\0\x90\xD0\x90\0"s, "\0\xD0\0\x90\x80\0"s},
        {"a lead at the very end", "maccyr", "\xD1\x80\xD1", "\xF0\xD1"},
        {"half an ellipsis at the very end", "cp1251", "\xE2\x80\xA6\xE2\x80", "\x85\xE2\x80"},
    };
    // Each case runs under one whole read and under first reads of 1, 2, 3, and 2 then 1 bytes, so
    // multi-byte forms are cut at each inner position.
    const std::vector<std::vector<std::size_t>> patterns = {{}, {1}, {2}, {3}, {2, 1}};
    for (const auto& c : cases) {
        for (const auto& pattern : patterns) {
            EXPECT_EQ(to_bytes(c.page, c.input, pattern), c.expected)
                << c.what << ", first read size " << (pattern.empty() ? 0 : pattern[0]);
        }
    }
}

// Random bytes, several buffers long, under random read sizes: UTF-8 and
// back gives them again, and the UTF-8 of the page's characters, mixed
// with other UTF-8 and broken forms, converts alike however it is read.
TEST(Codepages, RandomTextRoundTrips)
{
    // A fixed seed makes the random text the same on every run.
    std::mt19937 random(20261217);
    std::string bytes;
    // Three chunks plus 7 bytes, so the text spans several buffers and ends partway through one.
    while (bytes.size() < 3 * CODEPAGE_CHUNK_SIZE + 7) {
        bytes += static_cast<char>(random() % 256);
    }
    const std::string others[] = {u8"Ї", u8"😀", "\xD0", "\xE2\x80", "\x90", "x"};
    for (const char* name : NAMES) {
        const std::string utf8 = to_utf8(name, bytes);
        std::vector<std::string> forms;
        for (const char byte : all_bytes()) {
            // forms[b] is the UTF-8 that the page gives byte b.
            forms.push_back(to_utf8(name, std::string(1, byte)));
        }
        std::string mixed;
        while (mixed.size() < 2 * CODEPAGE_CHUNK_SIZE) {
            // About one pick in four is foreign UTF-8, a broken form or ASCII; the rest are the
            // page's own characters.
            mixed += random() % 4 == 0 ? others[random() % std::size(others)] : forms[random() % forms.size()];
        }
        // The result of one whole read is the expected output for the split reads below.
        const std::string mixed_bytes = to_bytes(name, mixed);
        EXPECT_EQ(to_bytes(name, utf8), bytes) << name;
        for (int trial = 0; trial < 3; ++trial) {
            std::vector<std::size_t> sizes;
            for (int i = 0; i < 5; ++i) {
                // Trial 0 reads 1 to 7 bytes at a time; the other trials read up to a chunk plus
                // 100, so a read can be longer than a chunk.
                sizes.push_back(1 + random() % (trial == 0 ? 7 : CODEPAGE_CHUNK_SIZE + 100));
            }
            ASSERT_EQ(to_utf8(name, bytes, sizes), utf8) << name << ", trial " << trial;
            ASSERT_EQ(to_bytes(name, utf8, sizes), bytes) << name << ", trial " << trial;
            ASSERT_EQ(to_bytes(name, mixed, sizes), mixed_bytes) << name << ", trial " << trial;
        }
    }
}

TEST(Codepages, FailuresAreReported)
{
    // Whole copies of all 256 bytes, until the text is at least three chunks long.
    const std::string bytes = [] {
        std::string text;
        while (text.size() < 3 * CODEPAGE_CHUNK_SIZE) {
            text += all_bytes();
        }
        return text;
    }();
    const std::string utf8 = to_utf8("koi8-r", bytes);
    const struct {
        const char* what;
        PageConverter convert;
        const std::string& input;
        const std::string& expected;
    } ways[] = {{"to UTF-8", codepage_to_utf8, bytes, utf8}, {"to bytes", back_to_bytes, utf8, bytes}};
    const Codepage& page = *find_codepage("koi8-r");
    for (const auto& way : ways) {
        // The failure comes at the start, one byte in, inside the second chunk, and at the input's
        // end; even at the end the failure must be reported.
        for (const std::size_t offset : {std::size_t{0}, std::size_t{1}, CODEPAGE_CHUNK_SIZE + 5, way.input.size()}) {
            // Reads of three bytes under a chunk keep read boundaries out of step with chunk
            // boundaries.
            MemorySource source(way.input, {CODEPAGE_CHUNK_SIZE - 3});
            source.fail_at(offset, EIO);
            StringSink sink;
            const ConvertResult result = way.convert(page, source, sink);
            EXPECT_EQ(result.status, ConvertStatus::read_failed) << way.what << " " << offset;
            EXPECT_EQ(result.error, EIO);
            // What was written before the failure must be a prefix of the full output; how much is
            // written is left open.
            EXPECT_EQ(sink.text, way.expected.substr(0, sink.text.size())) << way.what << " " << offset;
        }
        // Capacities of zero, one byte, and one byte short of the full output; each must fail with
        // exactly capacity bytes written.
        for (const std::size_t capacity : {std::size_t{0}, std::size_t{1}, way.expected.size() - 1}) {
            MemorySource source(way.input);
            StringSink sink(capacity);
            const ConvertResult result = way.convert(page, source, sink);
            EXPECT_EQ(result.status, ConvertStatus::write_failed) << way.what << " " << capacity;
            EXPECT_EQ(result.error, ENOSPC);
            EXPECT_EQ(sink.text, way.expected.substr(0, capacity)) << way.what << " " << capacity;
        }
    }
}

// The way back for an index: what the code page lacks but LaTeX escapes
// becomes the escape, in one pass whatever the reads, so that no byte of
// the code page is ever read again as UTF-8.
TEST(Codepages, GiveEscapesForWhatTheyLackOnTheWayBack)
{
    // cp1251 turns Р– into D0 96, which read as UTF-8 would be Ж, yet the expected output keeps
    // the two bytes. The check mark has no escape and passes as UTF-8. EF 9E 80 is U+F780, which
    // is not cp866's character for 0x80, so it passes too.
    const struct {
        const char* page;
        std::string utf8;
        std::string expected;
    } cases[] = {
        {"koi8-r", u8"ї ґа", "\\IeC {\\cyryi } \\IeC {\\cyrgup }\xC1"},
        {"koi8-r", u8"ё«№✓", "\xA3\\IeC {\\guillemetleft }\\IeC {\\textnumero }\xE2\x9C\x93"},
        {"cp1251", u8"Р–ї", "\xD0\x96\xBF"},
        {"cp866", u8"ґ\xEF\x9E\x80", "\\IeC {\\cyrgup }\xEF\x9E\x80"},
    };
    for (const auto& c : cases) {
        // Read sizes from 1 to one past the length, so the input is cut at each position and also
        // read whole.
        for (std::size_t cut = 1; cut <= c.utf8.size() + 1; ++cut) {
            EXPECT_EQ(convert(back_to_bytes_or_escapes, c.page, c.utf8, {cut}), c.expected) << c.page << " cut " << cut;
        }
    }
}

}  // namespace
}  // namespace tavlon
