/*
 * Checks the letter table against itself. The escape texts' lengths must match the minimum and
 * maximum length constants, and the letter codes must run one after another with capitals in the
 * first half. Each escape must have the shared head and tail around a CYR or cyr name whose
 * lower-case twin sits 32 entries on, and no escape may be a prefix of another.
 */
#include "convert/letter_table.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace tavlon {
namespace {

// Strips the shared head and tail from escape k, leaving only the name; the form test below checks
// that every escape has both.
std::string_view name_of(int k)
{
    std::string_view text = escape_texts[k];
    return text.substr(ESCAPE_HEAD_LENGTH, text.size() - ESCAPE_HEAD_LENGTH - ESCAPE_TAIL_LENGTH);
}

// The transcoder reads by the shortest and longest escape's lengths.
TEST(LetterTable, LengthsLieWithinTheBoundsTheTranscoderReadsBy)
{
    // Each bound starts at the opposite constant, so lengths that all fall strictly inside the
    // range still fail the equality checks that follow.
    std::size_t shortest = MAX_ESCAPE_LENGTH;
    std::size_t longest = MIN_ESCAPE_LENGTH;
    for (const char* text : escape_texts) {
        shortest = std::min(shortest, std::strlen(text));
        longest = std::max(longest, std::strlen(text));
    }
    EXPECT_EQ(shortest, MIN_ESCAPE_LENGTH);
    EXPECT_EQ(longest, MAX_ESCAPE_LENGTH);
}

TEST(LetterTable, CodesRunInAlphabeticalOrder)
{
    for (int k = 0; k < LETTER_COUNT; ++k) {
        // Code k is 0xC0 + k, so an entry's index is its code minus 0xC0.
        EXPECT_EQ(letter_codes[k] - 0xC0, k);
    }
    for (int k = 0; k < LETTER_COUNT / 2; ++k) {
        // Capital k and its small twin at k + 32 differ in code by exactly 0x20.
        EXPECT_EQ(letter_codes[k + 32] - letter_codes[k], 0x20);
    }
}

TEST(LetterTable, EveryEscapeHasTheCommonFormAndALowerCaseTwin)
{
    for (int k = 0; k < LETTER_COUNT; ++k) {
        const std::string_view text = escape_texts[k];
        EXPECT_EQ(text.substr(0, ESCAPE_HEAD_LENGTH), ESCAPE_HEAD) << text;
        EXPECT_EQ(text.substr(text.size() - ESCAPE_TAIL_LENGTH), ESCAPE_TAIL) << text;
        // Capitals come first: entries 0 to 31 must be named CYR..., the rest cyr....
        EXPECT_EQ(name_of(k).substr(0, 3), k < 32 ? "CYR" : "cyr") << text;
    }
    for (int k = 0; k < LETTER_COUNT / 2; ++k) {
        std::string lowered(name_of(k));
        for (char& c : lowered) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        EXPECT_EQ(lowered, name_of(k + 32));
    }
}

TEST(LetterTable, NoEscapeIsAPrefixOfAnother)
{
    for (int a = 0; a < LETTER_COUNT; ++a) {
        for (int b = 0; b < LETTER_COUNT; ++b) {
            if (a != b) {
                // Cutting b to a's length and comparing it with a catches a being a prefix of b;
                // all ordered pairs are tried, so both directions are covered.
                EXPECT_NE(std::string_view(escape_texts[b]).substr(0, std::strlen(escape_texts[a])),
                          escape_texts[a])
                    << a << " " << b;
            }
        }
    }
}

}  // namespace
}  // namespace tavlon
