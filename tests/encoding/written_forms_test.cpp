#include "encoding/written_forms.h"

#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "encoding/declared_pages.h"
#include "encoding/escaped_characters.h"
#include "encoding/letter_escapes.h"
#include "engine/utf8.h"

namespace tavlon {
namespace {

std::string utf8_of(char32_t code)
{
    std::string text;
    engine::append_utf8(code, text);
    return text;
}

std::string read(std::string_view text, const Codepage* page = nullptr, bool bare_accents = true)
{
    WrittenForms forms;
    return read_letters(text, {page, bare_accents}, forms);
}

// Read, then written back with escapes for what it never wrote.
std::string round_trip(std::string_view text, const Codepage* page = nullptr)
{
    WrittenForms forms;
    return write_letters(read_letters(text, {page, true}, forms), page, true, forms);
}

// What LaTeX writes (pdflatex with T1 or OT1, LGR, [latin1], [latin2],
// [iso-8859-7], [cp1251]), and what a user types for the same letters.
TEST(WrittenForms, ReadsEachEscapeAsItsLetterAndGivesItBackAsWritten)
{
    const std::pair<std::string_view, std::string_view> cases[] = {
        {R"(M\"uller)", "Müller"},
        {R"(\"Apfel)", "Äpfel"},
        {R"(Stra\IeC {\ss }e)", "Straße"},
        {R"(\IeC {\L }\'od\'z)", "Łódź"},
        {R"(\k a\k e\'c)", "ąęć"},
        {R"(\.z\'o\IeC {\l }w)", "żółw"},
        {R"(\v c\H o\r u\v z\c S\u g\~n\.I\=a\^o\`e)", "čőůžŞğñİāôè"},
        {R"(\IeC {\'\i }tem na\IeC {\"\i }ve)", "ítem naïve"},
        {R"(\IeC {\ae }\IeC {\AE }\IeC {\oe }\IeC {\o }\IeC {\O }\IeC {\i }\IeC {\dh }\IeC {\th })", "æÆœøØıðþ"},
        {R"(\r ar \IeC {\r A}r)", "år År"},
        {R"(K\"{o}ln \k{a} \c {c} \'{\i})", "Köln ą ç í"},
        {R"(\IeC {\textalpha }\IeC {\textvarsigma })", "ας"},
        {R"(\ensuregreek {\acctonos \textalpha }\ensuregreek {\accdialytikatonos \textiota })", "άΐ"},
        {R"(\IeC {\CYRM }\IeC {\cyryu }\IeC {\cyrl }\IeC {\cyrl }\IeC {\cyre }\IeC {\cyrr } M\"uller)", "Мюллер Müller"},
        {"Мюллер Müller", "Мюллер Müller"},
        // Kept as written, as makeindex sorts them: commands of letters
        // typed bare, escapes of nothing known, a backslash pair.
        {R"(\ss{}x \L{}\o \AE sop \textalpha )", R"(\ss{}x \L{}\o \AE sop \textalpha )"},
        {R"(\IeC {\S  }\IeC {\unknown }\"x\\"u\"\IeC {\")", R"(\IeC {\S  }\IeC {\unknown }\"x\\"u\"\IeC {\")"},
        {R"(\IeC {\"u)", R"(\IeC {ü)"},
    };
    for (const auto& [written, letters] : cases) {
        EXPECT_EQ(read(written), letters) << written;
        EXPECT_EQ(round_trip(written), written) << written;
    }
}

// A letter written in several forms comes back in the first one everywhere;
// one never written comes back as LaTeX's escape, which reads as the letter.
TEST(WrittenForms, GivesALetterItsFirstFormAndOneNeverWrittenItsEscape)
{
    WrittenForms forms;
    EXPECT_EQ(read_letters(R"(M\"uller \IeC {\"u} \"{u} ü)", {}, forms), "Müller ü ü ü");
    EXPECT_EQ(write_letters("ü Müller", nullptr, true, forms), R"(\"u M\"uller)");
    EXPECT_EQ(write_letters("Łß Åα ά а ✓", nullptr, true, forms),
              R"(\IeC {\L }\IeC {\ss } \IeC {\r A}\IeC {\textalpha } \IeC {\ensuregreek {\acctonos \textalpha }} )"
              R"(\IeC {\cyra } ✓)");
    EXPECT_EQ(write_letters("Łα", nullptr, false, forms), "Łα");
}

// Every escape in the tables is read as its character, and every
// character's escape for the way back reads as it again.
TEST(WrittenForms, EveryEscapeInTheTablesReadsAsItsCharacter)
{
    for (const LetterEscape& escape : LETTER_ESCAPES) {
        const std::string in_iec = std::string("\\IeC {") + escape.form + "}";
        EXPECT_EQ(read(in_iec), utf8_of(escape.code_point)) << in_iec;
        EXPECT_EQ(read(escape_of(escape.code_point)), utf8_of(escape.code_point)) << escape.form;
    }
    for (const EscapedCharacter& character : ESCAPED_CHARACTERS) {
        const std::string escape = std::string(ESCAPE_HEAD) + character.name + ESCAPE_TAIL;
        EXPECT_EQ(read(escape), utf8_of(character.code_point)) << escape;
        EXPECT_EQ(escape_of(character.code_point), escape);
    }
    EXPECT_EQ(escape_of(U'✓'), "");
}

// Every byte of every code page is read as its character and comes back as
// itself, escapes among the bytes too; what the page lacks comes back as
// the index wrote it.
TEST(WrittenForms, EveryByteOfEveryCodePageComesBack)
{
    std::string bytes;
    for (int b = 0; b < 256; ++b) {
        bytes += static_cast<char>(b);
    }
    for (const DeclaredPage& declared : DECLARED_PAGES) {
        const Codepage* const page = find_codepage(declared.name);
        ASSERT_NE(page, nullptr) << declared.name;
        const std::string utf8 = read(bytes, page);
        EXPECT_EQ(engine::valid_utf8_length(utf8), utf8.size()) << declared.name;
        EXPECT_EQ(utf8.find("\xEF\xBF\xBD"), std::string::npos) << declared.name;
        EXPECT_EQ(round_trip(bytes, page), bytes) << declared.name;
        EXPECT_EQ(round_trip(bytes + R"( \v A\IeC {\v A})", page), bytes + R"( \v A\v A)") << declared.name;
    }
    // The page's byte is the document's own form of a letter it has.
    EXPECT_EQ(round_trip(R"(M\"uller M)" "\xFCller", find_codepage("latin1")), "M\xFCller M\xFCller");
}

// A style's strings quote with \", so only \IeC {...} is read there.
TEST(WrittenForms, ReadsOnlyIeCWithoutBareAccents)
{
    EXPECT_EQ(read(R"(\"a \IeC {\"a})", nullptr, false), R"(\"a ä)");
}

}  // namespace
}  // namespace tavlon
