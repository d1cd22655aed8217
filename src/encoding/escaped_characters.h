// The escapes in which LaTeX writes letters and signs into an index, such as
// "\IeC {\cyra }" for а, each with the character it stands for: the one
// table of them that the converters derive theirs from.
#pragma once

#include <cstddef>
#include <iterator>
#include <string_view>

namespace tavlon {

// Every escape is ESCAPE_HEAD, a name, ESCAPE_TAIL.
inline constexpr char ESCAPE_HEAD[] = "\\IeC {\\";
inline constexpr std::size_t ESCAPE_HEAD_LENGTH = sizeof ESCAPE_HEAD - 1;
inline constexpr char ESCAPE_TAIL[] = " }";
inline constexpr std::size_t ESCAPE_TAIL_LENGTH = sizeof ESCAPE_TAIL - 1;

// A character that LaTeX writes into an index as ESCAPE_HEAD, name,
// ESCAPE_TAIL, such as "\IeC {\cyrii }" for і.
struct EscapedCharacter {
    const char* name;
    char32_t code_point;
};

// The one table: latex_escapes converts by it both ways, and letter_table
// takes the converter's 64 letters from it. The letters are every
// \cyr... and \CYR... name that LaTeX's 8-bit Cyrillic input encodings
// (cp1251.def, koi8-u.def, pt154.def and the rest) declare, and the four
// Macedonian letters they declare with an acute. The signs are those they
// declare as a text command of the font encoding, which the index gets as
// "\IeC {\name }" whatever the document loads. Each code point is the one
// LaTeX's own UTF-8 tables give the name (t2aenc.dfu, else utf8enc.dfu).
// Left out: signs declared as robust commands ("\IeC {\S  }", with two
// blanks) or in math ("\pm "), whose text depends on how the command is
// defined at the time; \textblacksquare, which LaTeX gives no code point;
// and \textflorin, as the sorter heads the group of ƒ with Ƒ, which no
// 8-bit Cyrillic encoding has.
inline constexpr EscapedCharacter ESCAPED_CHARACTERS[] = {
    // Capitals, U+0401-U+042F
    {"CYRYO", 0x401}, {"CYRDJE", 0x402}, {"'\\CYRG", 0x403}, {"CYRIE", 0x404}, {"CYRDZE", 0x405},
    {"CYRII", 0x406}, {"CYRYI", 0x407}, {"CYRJE", 0x408}, {"CYRLJE", 0x409}, {"CYRNJE", 0x40A},
    {"CYRTSHE", 0x40B}, {"'\\CYRK", 0x40C}, {"CYRUSHRT", 0x40E}, {"CYRDZHE", 0x40F},
    {"CYRA", 0x410}, {"CYRB", 0x411}, {"CYRV", 0x412}, {"CYRG", 0x413}, {"CYRD", 0x414},
    {"CYRE", 0x415}, {"CYRZH", 0x416}, {"CYRZ", 0x417}, {"CYRI", 0x418}, {"CYRISHRT", 0x419},
    {"CYRK", 0x41A}, {"CYRL", 0x41B}, {"CYRM", 0x41C}, {"CYRN", 0x41D}, {"CYRO", 0x41E},
    {"CYRP", 0x41F}, {"CYRR", 0x420}, {"CYRS", 0x421}, {"CYRT", 0x422}, {"CYRU", 0x423},
    {"CYRF", 0x424}, {"CYRH", 0x425}, {"CYRC", 0x426}, {"CYRCH", 0x427}, {"CYRSH", 0x428},
    {"CYRSHCH", 0x429}, {"CYRHRDSN", 0x42A}, {"CYRERY", 0x42B}, {"CYRSFTSN", 0x42C},
    {"CYREREV", 0x42D}, {"CYRYU", 0x42E}, {"CYRYA", 0x42F},
    // Small letters, U+0430-U+045F
    {"cyra", 0x430}, {"cyrb", 0x431}, {"cyrv", 0x432}, {"cyrg", 0x433}, {"cyrd", 0x434},
    {"cyre", 0x435}, {"cyrzh", 0x436}, {"cyrz", 0x437}, {"cyri", 0x438}, {"cyrishrt", 0x439},
    {"cyrk", 0x43A}, {"cyrl", 0x43B}, {"cyrm", 0x43C}, {"cyrn", 0x43D}, {"cyro", 0x43E},
    {"cyrp", 0x43F}, {"cyrr", 0x440}, {"cyrs", 0x441}, {"cyrt", 0x442}, {"cyru", 0x443},
    {"cyrf", 0x444}, {"cyrh", 0x445}, {"cyrc", 0x446}, {"cyrch", 0x447}, {"cyrsh", 0x448},
    {"cyrshch", 0x449}, {"cyrhrdsn", 0x44A}, {"cyrery", 0x44B}, {"cyrsftsn", 0x44C},
    {"cyrerev", 0x44D}, {"cyryu", 0x44E}, {"cyrya", 0x44F},
    {"cyryo", 0x451}, {"cyrdje", 0x452}, {"'\\cyrg", 0x453}, {"cyrie", 0x454}, {"cyrdze", 0x455},
    {"cyrii", 0x456}, {"cyryi", 0x457}, {"cyrje", 0x458}, {"cyrlje", 0x459}, {"cyrnje", 0x45A},
    {"cyrtshe", 0x45B}, {"'\\cyrk", 0x45C}, {"cyrushrt", 0x45E}, {"cyrdzhe", 0x45F},
    // Letters of other languages (pt154.def, cp866tat.def and others), U+0490-U+04E9
    {"CYRGUP", 0x490}, {"cyrgup", 0x491}, {"CYRGHCRS", 0x492}, {"cyrghcrs", 0x493},
    {"CYRZHDSC", 0x496}, {"cyrzhdsc", 0x497}, {"CYRZDSC", 0x498}, {"cyrzdsc", 0x499},
    {"CYRKDSC", 0x49A}, {"cyrkdsc", 0x49B}, {"CYRKVCRS", 0x49C}, {"cyrkvcrs", 0x49D},
    {"CYRKBEAK", 0x4A0}, {"cyrkbeak", 0x4A1}, {"CYRNDSC", 0x4A2}, {"cyrndsc", 0x4A3},
    {"CYRSDSC", 0x4AA}, {"cyrsdsc", 0x4AB}, {"CYRY", 0x4AE}, {"cyry", 0x4AF},
    {"CYRYHCRS", 0x4B0}, {"cyryhcrs", 0x4B1}, {"CYRHDSC", 0x4B2}, {"cyrhdsc", 0x4B3},
    {"CYRCHVCRS", 0x4B8}, {"cyrchvcrs", 0x4B9}, {"CYRSHHA", 0x4BA}, {"cyrshha", 0x4BB},
    {"CYRSCHWA", 0x4D8}, {"cyrschwa", 0x4D9}, {"CYROTLD", 0x4E8}, {"cyrotld", 0x4E9},
    // Signs, and ß (mls.def)
    {"textcent", 0xA2}, {"textcurrency", 0xA4}, {"textbrokenbar", 0xA6}, {"guillemetleft", 0xAB},
    {"textregistered", 0xAE}, {"textdegree", 0xB0}, {"textperiodcentered", 0xB7},
    {"guillemetright", 0xBB}, {"ss", 0xDF}, {"textendash", 0x2013},
    {"textemdash", 0x2014}, {"textquoteleft", 0x2018}, {"textquoteright", 0x2019},
    {"quotesinglbase", 0x201A}, {"textquotedblleft", 0x201C}, {"textquotedblright", 0x201D},
    {"quotedblbase", 0x201E}, {"textbullet", 0x2022}, {"textperthousand", 0x2030},
    {"guilsinglleft", 0x2039}, {"guilsinglright", 0x203A}, {"texteuro", 0x20AC},
    {"textnumero", 0x2116}, {"texttrademark", 0x2122},
};
inline constexpr int ESCAPED_COUNT = static_cast<int>(std::size(ESCAPED_CHARACTERS));

constexpr std::size_t name_length(const char* name)
{
    std::size_t length = 0;
    while (name[length] != '\0') {
        ++length;
    }
    return length;
}

// The entry of the character code, or -1.
constexpr int escaped_entry(char32_t code)
{
    for (int k = 0; k < ESCAPED_COUNT; ++k) {
        if (ESCAPED_CHARACTERS[k].code_point == code) {
            return k;
        }
    }
    return -1;
}

}  // namespace tavlon
