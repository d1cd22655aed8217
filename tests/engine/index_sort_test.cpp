#include "engine/index_sort.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/index_labels.h"

namespace tavlon::engine {
namespace {

Style russian(const std::string& extra = {})
{
    Style style;
    EXPECT_TRUE(read_style("icu_locale \"ru\"\ncharacter_order \"SNCLGJKHDT\"\n" + extra, style).ok());
    return style;
}

// Groups as "[heading] item item", items nested with '>' per depth and
// their pages after ':'.
std::string sorted_text(const std::string& idx, const Style& style, SortOptions options = {})
{
    const IndexReading reading = read_index(idx, "t.idx", style);
    EXPECT_TRUE(reading.rejected.empty());
    const CollationChoice choice = collation_of(style);
    EXPECT_EQ(choice.problem, "");
    CollationOpening opening = Collation::open(choice.settings);
    EXPECT_NE(opening.collation, nullptr) << opening.problem;
    if (opening.collation == nullptr) {
        return {};
    }
    const SortedIndex index = sort_index(reading.entries, style, *opening.collation, options);
    std::string out;
    for (const IndexGroup& group : index.groups) {
        out += out.empty() ? "[" : " [";
        out += group.kind == GroupKind::letters ? group.letter : "#";
        out += "]";
        for (const IndexItem& item : group.items) {
            out += " " + std::string(static_cast<std::size_t>(item.depth), '>');
            out += item.text;
            if (!item.pages.empty()) {
                out += ":" + render_page_list(item.pages, style);
            }
        }
    }
    return out;
}

std::string idx_of(const std::vector<std::string>& keys)
{
    std::string idx;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        idx += "\\indexentry{" + keys[i] + "}{" + std::to_string(i + 1) + "}\n";
    }
    return idx;
}

struct OrderCase {
    std::string extra_style;
    std::vector<std::string> keys;  // pages 1, 2, ... in this order
    std::string expected;
};

template <std::size_t N>
void expect_orders(const OrderCase (&cases)[N])
{
    for (const OrderCase& c : cases) {
        EXPECT_EQ(sorted_text(idx_of(c.keys), russian(c.extra_style)), c.expected) << c.keys.front();
    }
}

// Expected values are upmendex's (ICU 72) output for the same keys and
// style, with headings_flag 1.
TEST(IndexSort, OrdersAndGroupsAsUpmendex)
{
    const OrderCase cases[] = {
        // Classes by the first character in character_order; symbols and
        // digits one group; ICU's order within, numbers by their value
        // (upmendex: as text, unless numeric-ordering is on).
        {"",
         {"яма", "abc", "Абв", "абв", "10", "9", "$y", "Zebra", "αβγ", "1a", "a1"},
         "[#] $y:7 1a:10 9:6 10:5 [А] абв:4 Абв:3 [Я] яма:1 [A] a1:11 abc:2 [Z] Zebra:8 [Α] αβγ:9"},
        // Later characters go by the locale alone, whatever the class order.
        {"character_order \"LCNS\"\n",
         {"a1", "a$", "ab", "aб", "a-", "бb", "бв", "б1"},
         "[A] a-:5 a$:2 a1:1 aб:4 ab:3 [Б] б1:8 бв:7 бb:6"},
        // Classes character_order leaves out follow in upmendex's order.
        {"character_order \"C\"\n",
         {"$", "1", "а", "b", "ω", "ب", "א"},
         "[А] а:3 [#] $:1 1:2 [B] b:4 [Ω] ω:5 [ب] ب:6 [א] א:7"},
        // Apart in the order, symbols and numbers make two groups.
        {"character_order \"SCL\"\n", {"10", "$", "а", "b"}, "[#] $:2 [А] а:3 [B] b:4 [#] 10:1"},
        // Headings: marks that keep the letter go; й and ї (Ukrainian) stay.
        {"", {"ёж", "Ёлка", "ў", "й", "é", "ά", "ї"},
         "[Е] ёж:1 Ёлка:2 [І] ї:7 [Й] й:4 [У] ў:3 [E] é:5 [Α] ά:6"},
        // A letter of its own that Russian order weighs as another: ґ under Г.
        {"", {"ґ", "гора", "ғ"}, "[Г] ґ:1 гора:2 [Ғ] ғ:3"},
        // Equal keys: the texts in ICU's order; the same text merges.
        {"", {"ж@a", "ж@\\x", "ж@ж", "ж", "ж@Ж", "ж@я"}, "[Ж] \\x:2 ж:3, 4 Ж:5 я:6 a:1"},
        // Sub-items in the same order, items that only hold others.
        {"", {"б!в", "б!а", "б", "б!а!я", "б!а!ю", "б!А", "г!д"},
         "[Б] б:3 >а:2 >>ю:5 >>я:4 >А:6 >в:1 [Г] г >д:7"},
        // Blanks count, before letters.
        {"", {"в г", "вг", "в-г", "вгд", "в д"}, "[В] в г:1 в д:5 в-г:3 вг:2 вгд:4"},
        // Keys equal to ICU at primary strength stay apart, in byte order.
        {"icu_attributes \"alternate:shifted strength:primary\"\n", {"в г", "вг", "в-г", "Вг", "ВГ"},
         "[В] ВГ:5 Вг:4 в г:1 в-г:3 вг:2"},
        {"icu_attributes \"numeric-ordering:on\"\n", {"a10", "a9"}, "[A] a9:2 a10:1"},
        {"icu_rules \"&а < я\"\n", {"б", "я", "а", "b"}, "[А] а:3 [Я] я:2 [Б] б:1 [B] b:4"},
        {"", {"ひ", "カ", "한", "中"}, "[カ] カ:2 [ヒ] ひ:1 [ㅎ] 한:3 [漢字] 中:4"},
    };
    expect_orders(cases);
}

// Where upmendex's order differs from what editors expect.
TEST(IndexSort, OrdersAsEditorsHaveIt)
{
    const OrderCase cases[] = {
        // Numbers by their value, in every language, unless a style says not.
        {"", {"2038", "100 %", "10-й стандарт", "9-й стандарт", "3D-печать", "1С:Предприятие"},
         "[#] 1С:Предприятие:6 3D-печать:5 9-й стандарт:4 10-й стандарт:3 100 %:2 2038:1"},
        {"icu_locale \"en\"\n", {"a10", "a9"}, "[A] a9:2 a10:1"},
        {"icu_attributes \"numeric-ordering:off\"\n", {"9", "10"}, "[#] 10:2 9:1"},
        // A heading that ends at a comma before the longer ones.
        {"", {"Петровский", "Петров-Водкин, К. С.", "Петров, А. А.", "Петров"},
         "[П] Петров:4 Петров, А. А.:3 Петров-Водкин, К. С.:2 Петровский:1"},
        {"icu_locale \"en\"\n", {"Smith-Jones", "Smith J.", "Smith, J.", "Smith"},
         "[S] Smith:4 Smith, J.:3 Smith J.:2 Smith-Jones:1"},
        {"", {"б!в-г", "б!в, г"}, "[Б] б >в, г:2 >в-г:1"},
        // The Ukrainian and Belarusian apostrophe in any of its forms is no
        // letter; in Russian order it stays a sign.
        {"icu_locale \"uk\"\n", {"м'яч", "м\u2019ята", "м\u02BCясо", "мязи", "мавпа"},
         "[М] мавпа:5 мязи:4 м\u02BCясо:3 м\u2019ята:2 м'яч:1"},
        {"icu_locale \"be\"\n", {"м'ята", "мавпа"}, "[М] мавпа:2 м'ята:1"},
        {"", {"м'ята", "мавпа"}, "[М] м'ята:1 мавпа:2"},
    };
    expect_orders(cases);
}

// Groups under the language's index letters: ICU's alphabetic index
// (python3-icu's AlphabeticIndex) puts the same keys under the same ones.
TEST(IndexSort, GroupsUnderTheLanguagesIndexLetters)
{
    const OrderCase cases[] = {
        {"icu_locale \"pl\"\n", {"łódź", "lato", "Żaba", "zebra", "źdźbło", "ćma", "cel"},
         "[C] cel:7 [Ć] ćma:6 [L] lato:2 [Ł] łódź:1 [Z] zebra:4 [Ź] źdźbło:5 [Ż] Żaba:3"},
        {"icu_locale \"cs\"\n", {"chata", "hrad", "cizí", "čas", "Chrudim", "ihned"},
         "[C] cizí:3 [Č] čas:4 [H] hrad:2 [CH] chata:1 Chrudim:5 [I] ihned:6"},
        {"icu_locale \"sv\"\n", {"öl", "ål", "äpple", "Zorn", "apa", "Übel"},
         "[A] apa:5 [Y] Übel:6 [Z] Zorn:4 [Å] ål:2 [Ä] äpple:3 [Ö] öl:1"},
        {"icu_locale \"da\"\n", {"Aarhus", "Ørsted", "æble", "Zealand", "abe"},
         "[A] abe:5 [Z] Zealand:4 [Æ] æble:3 [Ø] Ørsted:2 [Å] Aarhus:1"},
        {"icu_locale \"hu\"\n", {"csak", "cukor", "dzsem", "dal", "gyár", "gomb", "szó", "só", "Ábel"},
         "[A] Ábel:9 [C] cukor:2 [CS] csak:1 [D] dal:4 [DZS] dzsem:3 [G] gomb:6 [GY] gyár:5 [S] só:8 [SZ] szó:7"},
        {"icu_locale \"de\"\n", {"Äpfel", "Apfel", "Zebra", "Öl", "ölig"},
         "[A] Apfel:2 Äpfel:1 [O] Öl:4 ölig:5 [Z] Zebra:3"},
        {"icu_locale \"fr\"\n", {"œuvre", "ordre", "Œdipe", "pomme"}, "[O] Œdipe:3 œuvre:1 ordre:2 [P] pomme:4"},
        {"icu_locale \"tr\"\n", {"ılık", "ilk", "Istanbul", "İzmir"}, "[I] ılık:1 Istanbul:3 [İ] ilk:2 İzmir:4"},
        {"icu_locale \"es\"\n", {"ñandú", "nube", "oso"}, "[N] nube:2 [Ñ] ñandú:1 [O] oso:3"},
        {"icu_locale \"en\"\n", {"æther", "Zeta", "ßa", "Ĳssel"}, "[A] æther:1 [I] Ĳssel:4 [S] ßa:3 [Z] Zeta:2"},
        // A letter the language has no index letter for heads its own
        // group, where ICU's index puts it under the letter before it.
        {"", {"ыбь", "ья", "эх"}, "[Ы] ыбь:1 [Ь] ья:2 [Э] эх:3"},
        {"icu_locale \"lt\"\n", {"Quebec", "paukštis", "ryžiai"}, "[P] paukštis:2 [Q] Quebec:1 [R] ryžiai:3"},
    };
    expect_orders(cases);
}

// Where ICU cannot tell the language's index letters, the first letter
// heads the group, as before.
TEST(IndexSort, GroupsByTheFirstLetterWithoutIndexLetters)
{
    icu::Api api = *icu::load().api;
    api.ulocdata_open = nullptr;
    int status = icu::ZERO_ERROR;
    const Collation czech(api, api.ucol_open("cs", &status));
    ASSERT_FALSE(icu::failed(status));
    EXPECT_TRUE(IndexLabels(czech, "cs").labels().empty());
    Style style;
    const IndexReading reading = read_index(idx_of({"chata", "cizí", "hrad"}), "t.idx", style);
    const SortedIndex index = sort_index(reading.entries, style, czech);
    ASSERT_EQ(index.groups.size(), 3U);
    EXPECT_EQ(index.groups[0].letter, "C");
    EXPECT_EQ(index.groups[2].letter, "C");  // ch after h, headed by its c
}

TEST(IndexSort, LetterOrderingLeavesBlanksOut)
{
    // upmendex -l
    EXPECT_EQ(sorted_text(idx_of({"в г", "вг", "в-г", "вгд", "в д", " а"}), russian(), {true, false}),
              "[А]  а:6 [В] в-г:3 в г:1 вг:2 вгд:4 в д:5");
}

TEST(IndexSort, PagesOfOneItemMakeOnePageList)
{
    const std::string idx =
        "\\indexentry{ж|see{б}}{20}\n\\indexentry{ж}{16}\n\\indexentry{ж|seealso{б}}{2}\n"
        "\\indexentry{ж}{3}\n\\indexentry{ж}{4}\n\\indexentry{ж}{5}\n\\indexentry{ж}{3}\n";
    EXPECT_EQ(sorted_text(idx, russian()), "[Ж] ж:\\seealso{б}{2}, 3--5, 16, \\see{б}{20}");
}

TEST(IndexSort, CanonicallyEquivalentTextsStayApart)
{
    // upmendex merges them and shows one; the texts differ, so both show.
    EXPECT_EQ(sorted_text(idx_of({"e\xCC\x81", "\xC3\xA9", "e\xCC\x81"}), russian()),
              "[E] e\xCC\x81:1, 3 \xC3\xA9:2");
    // Each keeps its subitems together, though theirs would interleave.
    EXPECT_EQ(sorted_text(idx_of({"e\xCC\x81!b", "\xC3\xA9!a", "e\xCC\x81!c"}), russian()),
              "[E] e\xCC\x81 >b:1 >c:3 \xC3\xA9 >a:2");
}

TEST(IndexSort, AttributesICUDoesNotKnowAreNamed)
{
    Style style = russian("icu_attributes \"strength:primary bogus:x\"\ncharacter_order \"SX\"\n");
    const CollationChoice choice = collation_of(style);
    EXPECT_NE(choice.problem, "");
    ASSERT_EQ(choice.settings.attributes.size(), 2U);  // after numeric ordering
    EXPECT_EQ(choice.settings.attributes[1], std::make_pair(icu::STRENGTH, icu::PRIMARY));
    EXPECT_EQ(choice.settings.locale, "ru");
}

TEST(IndexSort, WarningsFollowTheInput)
{
    const std::string idx = "\\indexentry{я|(}{1}\n\\indexentry{а|)}{2}\n";
    const Style style = russian();
    const IndexReading reading = read_index(idx, "t.idx", style);
    CollationOpening opening = Collation::open(collation_of(style).settings);
    ASSERT_NE(opening.collation, nullptr);
    const SortedIndex index = sort_index(reading.entries, style, *opening.collation);
    ASSERT_EQ(index.warnings.size(), 2U);
    EXPECT_EQ(index.warnings[0].line, 1U);
    EXPECT_EQ(index.warnings[1].line, 2U);
}

}  // namespace
}  // namespace tavlon::engine
