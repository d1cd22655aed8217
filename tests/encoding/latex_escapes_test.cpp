/*
 * Tests escapes_to_utf8 and utf8_to_escapes, which turn \IeC {\name } escapes of Cyrillic letters
 * and signs into UTF-8 and back, and hide_8bit_bytes for styles. The converters are checked
 * against the reference model, against LaTeX's installed files and against written cases. A
 * Direction pairs each converter with its model, so one loop drives both ways, and the model's
 * output is the expected text for generated inputs. Inputs go through MemorySource with scripted
 * read sizes so escapes and letters are cut everywhere, and failures are injected at set offsets
 * or sink capacities to check partial output and error codes.
 */
#include "encoding/latex_escapes.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "memory_streams.h"
#include "reference_model.h"
#include "test_environment.h"

namespace tavlon {
namespace {

using namespace std::string_literals;

// Ties a converter to a name used in failure messages and to the model that gives its expected
// output.
struct Direction {
    const char* name;
    Converter convert;
    std::string (*model)(std::string_view);
};

const Direction TO_UTF8{"escapes to UTF-8", escapes_to_utf8, reference_escapes_to_utf8};
const Direction TO_ESCAPES{"UTF-8 to escapes", utf8_to_escapes, reference_utf8_to_escapes};
const Direction BOTH[] = {TO_UTF8, TO_ESCAPES};

// One read, single bytes, and sizes that cut escapes and letters in varied
// places, the longest escape among them.
const std::vector<std::vector<std::size_t>> READ_PATTERNS = {
    {}, {1}, {2}, {3}, {13}, {14}, {16}, {17}, {3, 11, 7}, {LONGEST_ESCAPE - 1}, {LONGEST_ESCAPE},
};

// Every table entry's escape, back to back in table order, with nothing between them.
std::string all_escapes()
{
    std::string escapes;
    for (int k = 0; k < ESCAPED_COUNT; ++k) {
        escapes += reference_escape(k);
    }
    return escapes;
}

// The letters of the table by language, as LaTeX names them after \cyr
// (an acute before the name as '), and as Unicode has them.
struct Alphabet {
    const char* language;
    std::vector<std::string> names;
    // small and capitals hold one letter per name, in the order of names.
    std::string small;
    std::string capitals;
};

const Alphabet ALPHABETS[] = {
    {"Russian",
     {"a", "b", "v", "g", "d", "e", "yo", "zh", "z", "i", "ishrt", "k", "l", "m", "n", "o", "p",
      "r", "s", "t", "u", "f", "h", "c", "ch", "sh", "shch", "hrdsn", "ery", "sftsn", "erev", "yu", "ya"},
     u8"абвгдеёжзийклмнопрстуфхцчшщъыьэюя", u8"АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"},
    {"Ukrainian and Belarusian", {"gup", "ie", "ii", "yi", "ushrt"}, u8"ґєіїў", u8"ҐЄІЇЎ"},
    {"Serbian and Macedonian", {"dje", "'g", "dze", "je", "lje", "nje", "tshe", "'k", "dzhe"},
     u8"ђѓѕјљњћќџ", u8"ЂЃЅЈЉЊЋЌЏ"},
    {"Kazakh, Tatar, Bashkir and others",
     {"ghcrs", "zhdsc", "zdsc", "kdsc", "kvcrs", "kbeak", "ndsc", "sdsc", "y", "yhcrs", "hdsc", "chvcrs",
      "shha", "schwa", "otld"},
     u8"ғҗҙқҝҡңҫүұҳҹһәө", u8"ҒҖҘҚҜҠҢҪҮҰҲҸҺӘӨ"},
};

// A name with a leading ' gets \' before its command, and for capitals the whole name is
// upper-cased after cyr becomes CYR. For example, 'g in capitals gives \IeC {\'\CYRG }.
std::string letter_escapes(const std::vector<std::string>& names, bool capitals)
{
    std::string escapes;
    for (std::string name : names) {
        const bool acute = name[0] == '\'';
        if (acute) {
            name.erase(0, 1);
        }
        for (char& c : name) {
            c = static_cast<char>(capitals ? std::toupper(static_cast<unsigned char>(c)) : c);
        }
        escapes += std::string("\\IeC {\\") + (acute ? "'\\" : "") + (capitals ? "CYR" : "cyr") + name + " }";
    }
    return escapes;
}

// The other characters, by name, as Unicode has them.
const std::pair<const char*, const char*> SIGNS[] = {
    {"textcent", u8"¢"}, {"textcurrency", u8"¤"}, {"textbrokenbar", u8"¦"}, {"guillemetleft", u8"«"},
    {"textregistered", u8"®"}, {"textdegree", u8"°"}, {"textperiodcentered", u8"·"}, {"guillemetright", u8"»"},
    {"ss", u8"ß"}, {"textendash", u8"–"}, {"textemdash", u8"—"},
    {"textquoteleft", u8"‘"}, {"textquoteright", u8"’"}, {"quotesinglbase", u8"‚"}, {"textquotedblleft", u8"“"},
    {"textquotedblright", u8"”"}, {"quotedblbase", u8"„"}, {"textbullet", u8"•"}, {"textperthousand", u8"‰"},
    {"guilsinglleft", u8"‹"}, {"guilsinglright", u8"›"}, {"texteuro", u8"€"}, {"textnumero", u8"№"},
    {"texttrademark", u8"™"},
};

TEST(CyrillicUtf8, EveryLetterInBothCasesAndEverySignBothWays)
{
    // Each alphabet's names are counted once for each case.
    std::size_t letters = 0;
    for (const Alphabet& alphabet : ALPHABETS) {
        for (const bool capitals : {false, true}) {
            const std::string escapes = letter_escapes(alphabet.names, capitals);
            const std::string& utf8 = capitals ? alphabet.capitals : alphabet.small;
            EXPECT_EQ(convert_in_memory(escapes_to_utf8, escapes), utf8) << alphabet.language;
            EXPECT_EQ(convert_in_memory(utf8_to_escapes, utf8), escapes) << alphabet.language;
            // The model must agree with the converter here, so the tests below can take its output
            // as expected.
            EXPECT_EQ(reference_escapes_to_utf8(escapes), utf8) << alphabet.language;
            letters += alphabet.names.size();
        }
    }
    for (const auto& [name, utf8] : SIGNS) {
        const std::string escape = std::string("\\IeC {\\") + name + " }";
        EXPECT_EQ(convert_in_memory(escapes_to_utf8, escape), utf8) << name;
        EXPECT_EQ(convert_in_memory(utf8_to_escapes, utf8), escape) << name;
        EXPECT_EQ(reference_escapes_to_utf8(escape), utf8) << name;
    }
    // Letters in both cases plus signs must account for every table entry, so none goes untested.
    EXPECT_EQ(letters + std::size(SIGNS), static_cast<std::size_t>(ESCAPED_COUNT))
        << "the table has characters not listed here";
}

// Each entry alone, between other text, as the model has it.
TEST(CyrillicUtf8, EveryEntryBetweenOtherText)
{
    // The angle brackets check that the bytes around an escape are left alone. The third check
    // puts a backslash before the escape and a stray " }" after it, and only the escape itself may
    // change.
    for (int k = 0; k < ESCAPED_COUNT; ++k) {
        const std::string escape = reference_escape(k);
        const std::string utf8 = reference_utf8(k);
        EXPECT_EQ(convert_in_memory(escapes_to_utf8, "<" + escape + ">"), "<" + utf8 + ">") << escape;
        EXPECT_EQ(convert_in_memory(utf8_to_escapes, "<" + utf8 + ">"), "<" + escape + ">") << escape;
        EXPECT_EQ(convert_in_memory(escapes_to_utf8, "\\" + escape + " }"), "\\" + utf8 + " }") << escape;
    }
}

#ifndef _WIN32
// Where TeX finds file, or "" when it does not.
std::string kpsewhich(const std::string& file)
{
    std::string path;
    // Only the first line of output is taken; when the program or the file is missing, nothing is
    // read, because the shell's errors go to /dev/null, and path stays empty.
    if (FILE* const pipe = ::popen(("kpsewhich " + file + " 2>/dev/null").c_str(), "r")) {
        char line[4096];
        if (std::fgets(line, sizeof line, pipe) != nullptr) {
            path = line;
        }
        ::pclose(pipe);
    }
    // Drops the line end that fgets keeps.
    while (!path.empty() && (path.back() == '\n' || path.back() == '\r')) {
        path.pop_back();
    }
    return path;
}

// What each line "\<declaration>{<code>}{<command>}" of a LaTeX file declares,
// the command as the index gets it: \@tabacckludge'\cyrg is written \'\cyrg.
std::vector<std::pair<std::string, std::string>> declarations(const std::string& path, const std::string& declaration)
{
    // The code must be hex; the greedy (.*) takes the command up to the last closing brace on the
    // line.
    const std::regex line_pattern("^\\\\" + declaration + "\\{([0-9A-Fa-f]+)\\}\\{(.*)\\}\\s*$");
    std::vector<std::pair<std::string, std::string>> found;
    std::ifstream file(path);
    for (std::string line; std::getline(file, line);) {
        std::smatch match;
        if (std::regex_match(line, match, line_pattern)) {
            found.emplace_back(match[1], std::regex_replace(match[2].str(), std::regex("\\\\@tabacckludge"), "\\"));
        }
    }
    return found;
}

using CodePoints = std::map<std::string, std::set<char32_t>>;

// The code points a table of LaTeX's declares for each command.
CodePoints code_points(const std::string& path)
{
    CodePoints found;
    for (const auto& [code, command] : declarations(path, "DeclareUnicodeCharacter")) {
        // One command may collect several code points; the test below requires exactly one.
        found[command].insert(static_cast<char32_t>(std::stoul(code, nullptr, 16)));
    }
    return found;
}

// The table against LaTeX's own files: every name in it is declared by an
// 8-bit Cyrillic input encoding, every letter those declare is in it, and
// each code point is the one LaTeX's UTF-8 tables give the name.
TEST(CyrillicUtf8, TheTableIsWhatLaTeXsFilesDeclare)
{
    // All three files must be found, and the directory holding cp1251.def is taken as the place of
    // every input encoding.
    const std::string cp1251 = kpsewhich("cp1251.def");
    const std::string t2a = kpsewhich("t2aenc.dfu");
    const std::string utf8 = kpsewhich("utf8enc.dfu");
    if (cp1251.empty() || t2a.empty() || utf8.empty()) {
        // Missing files fail the run on CI but only skip it elsewhere.
        if (in_ci()) {
            FAIL() << "CI must install LaTeX's Cyrillic support (package texlive-lang-cyrillic)";
        }
        GTEST_SKIP() << "SKIPPED: not installed: LaTeX's Cyrillic support (package texlive-lang-cyrillic)";
    }

    std::set<std::string> declared;  // commands, from "\DeclareInputText{192}{\CYRA}" and the like
    // Every file in that directory is scanned, whatever its extension; lines that do not match the
    // pattern are ignored.
    for (const auto& file : std::filesystem::directory_iterator(std::filesystem::path(cp1251).parent_path())) {
        for (const char* declaration : {"DeclareInputText", "DeclareInputMath"}) {
            for (const auto& [code, command] : declarations(file.path().string(), declaration)) {
                declared.insert(command);
            }
        }
    }

    std::set<std::string> in_table;
    for (const EscapedCharacter& character : ESCAPED_CHARACTERS) {
        const std::string command = std::string("\\") + character.name;
        in_table.insert(command);
        EXPECT_EQ(declared.count(command), 1U) << command << " is declared by no input encoding";
    }
    // Only commands that look like Cyrillic letters, with an optional \' before them, must be in
    // the table; signs an encoding declares may be left out.
    const std::regex letter("^(\\\\')?\\\\(cyr|CYR)[A-Za-z]+$");
    for (const std::string& command : declared) {
        if (std::regex_match(command, letter)) {
            EXPECT_EQ(in_table.count(command), 1U) << command << " is declared by an input encoding, not in the table";
        }
    }

    // The Cyrillic font encoding's table first: the one for all encodings
    // gives each dash two code points.
    const CodePoints cyrillic = code_points(t2a);
    const CodePoints all = code_points(utf8);
    for (const EscapedCharacter& character : ESCAPED_CHARACTERS) {
        const std::string command = std::string("\\") + character.name;
        // A command the Cyrillic table declares is looked up there only; any other command falls
        // back to the table for all encodings.
        const CodePoints& table = cyrillic.count(command) != 0 ? cyrillic : all;
        const auto found = table.find(command);
        if (found == table.end()) {
            ADD_FAILURE() << "LaTeX gives " << command << " no code point";
            continue;
        }
        // The declared set must be exactly the table's one code point.
        EXPECT_EQ(found->second, std::set<char32_t>{character.code_point}) << command;
    }
}
#endif

// direction refers to TO_UTF8 or TO_ESCAPES, objects with static storage.
struct Case {
    const char* what;
    const Direction& direction;
    std::string input;
    std::string expected;
};

// An escape converts only in its exact form: the table's case, \IeC with one blank before its
// brace, and one blank before the closing brace. An escape with its brace missing stays as it is,
// yet one that follows still converts. In "\IeC {\IeC {\cyra }" the failed start passes and the
// real escape inside it becomes а. On the way to escapes, a lone lead passes and a complete form
// after it converts: D0 D0 90 gives D0 then \IeC {\CYRA }. A NUL inside an escape or a form breaks
// it.
const Case CASES[] = {
    {"empty input", TO_UTF8, "", ""},
    {"empty input", TO_ESCAPES, "", ""},
    {"index line", TO_UTF8, "\\indexentry{\\IeC {\\CYRP }\\IeC {\\cyryo }|textbf}{3}\n",
     u8"\\indexentry{Пё|textbf}{3}\n"},
    {"index line", TO_ESCAPES, u8"\\indexentry{Пё|textbf}{3}\n",
     "\\indexentry{\\IeC {\\CYRP }\\IeC {\\cyryo }|textbf}{3}\n"},
    {"Ukrainian index line", TO_UTF8,
     "\\indexentry{\\IeC {\\cyryi }\\IeC {\\cyrzh }\\IeC {\\cyra }\\IeC {\\cyrk }}{7}\n", u8"\\indexentry{їжак}{7}\n"},
    {"other case", TO_UTF8, "\\IeC {\\cyrA }\\IeC {\\CYRyo }\\IeC {\\Cyra }\\iec {\\cyra }\\IeC {\\cyrGUP }",
     "\\IeC {\\cyrA }\\IeC {\\CYRyo }\\IeC {\\Cyra }\\iec {\\cyra }\\IeC {\\cyrGUP }"},
    {"names of other languages", TO_UTF8, "\\IeC {\\cyrie }\\IeC {\\CYRDZE }\\IeC {\\cyrchvcrs }",
     u8"єЅҹ"},
    {"unknown names", TO_UTF8,
     "\\IeC {\\cyr }\\IeC {\\ }\\IeC {\\cyrae }\\IeC {\\CYRSEMISFTSN }\\IeC {\\cyrchvcrsx }\\IeC {\\`\\CYRE }",
     "\\IeC {\\cyr }\\IeC {\\ }\\IeC {\\cyrae }\\IeC {\\CYRSEMISFTSN }\\IeC {\\cyrchvcrsx }\\IeC {\\`\\CYRE }"},
    {"acute on a letter that has none, or misspelt", TO_UTF8,
     "\\IeC {\\'\\cyra }\\IeC {\\'cyrg }\\IeC {\\'\\\\cyrg }\\IeC {\\'\\cyrg}",
     "\\IeC {\\'\\cyra }\\IeC {\\'cyrg }\\IeC {\\'\\\\cyrg }\\IeC {\\'\\cyrg}"},
    {"acute", TO_UTF8, "\\IeC {\\'\\CYRK }\\IeC {\\'\\cyrg }", u8"Ќѓ"},
    {"blank missing or doubled", TO_UTF8, "\\IeC {\\cyra}\\IeC {\\cyryo  }\\IeC  {\\cyra }\\IeC {\\ cyra }",
     "\\IeC {\\cyra}\\IeC {\\cyryo  }\\IeC  {\\cyra }\\IeC {\\ cyra }"},
    {"a letter in place of the blank", TO_UTF8, "\\IeC {\\cyrab}\\IeC {\\CYRYO}}", "\\IeC {\\cyrab}\\IeC {\\CYRYO}}"},
    {"brace missing", TO_UTF8, "\\IeC {\\cyra \\IeC {\\cyrb }", "\\IeC {\\cyra \xD0\xB1"},
    {"escape cut at end", TO_UTF8, "\\IeC {\\cyryo", "\\IeC {\\cyryo"},
    {"escape cut at end before its brace", TO_UTF8, "\\IeC {\\CYRISHRT ", "\\IeC {\\CYRISHRT "},
    {"longest escape cut at end before its brace", TO_UTF8, "\\IeC {\\CYRCHVCRS ", "\\IeC {\\CYRCHVCRS "},
    {"zero bytes", TO_UTF8, "\0\\IeC {\\cyr\0a }\\IeC {\\cyryo\0}\\IeC {\\cyra }\0"s,
     "\0\\IeC {\\cyr\0a }\\IeC {\\cyryo\0}\xD0\xB0\0"s},
    {"escape within a false start", TO_UTF8, "\\IeC {\\IeC {\\cyra }", "\\IeC {\xD0\xB0"},
    {"UTF-8 passes", TO_UTF8, u8"ё€😀\xD0", u8"ё€😀\xD0"},
    {"escapes pass", TO_ESCAPES, "\\IeC {\\cyra }", "\\IeC {\\cyra }"},
    {"lone lead bytes", TO_ESCAPES, "\xD0 \xD1\xD0\xD1\xD2\xD3", "\xD0 \xD1\xD0\xD1\xD2\xD3"},
    {"lone lead before a letter", TO_ESCAPES, "\xD0\xD0\x90", "\xD0\\IeC {\\CYRA }"},
    {"invalid trail bytes", TO_ESCAPES, "\xD0\x7F\xD1\xC0\xD2\xD0\0"s, "\xD0\x7F\xD1\xC0\xD2\xD0\0"s},
    {"letters of other languages", TO_ESCAPES, u8"ЂђҐґӘә",
     "\\IeC {\\CYRDJE }\\IeC {\\cyrdje }\\IeC {\\CYRGUP }\\IeC {\\cyrgup }\\IeC {\\CYRSCHWA }\\IeC {\\cyrschwa }"},
    {"two-byte letters outside the table", TO_ESCAPES, u8"ЀЍѐѝѢѣӀӔ", u8"ЀЍѐѝѢѣӀӔ"},
    {"three- and four-byte forms", TO_ESCAPES, u8"ᴫ😀\U00010430", u8"ᴫ😀\U00010430"},
    {"signs", TO_UTF8, "\\IeC {\\textnumero }~5, \\IeC {\\guillemetleft }\\IeC {\\cyrya }\\IeC {\\guillemetright }",
     u8"№~5, «я»"},
    {"signs", TO_ESCAPES, u8"€ — «я»",
     "\\IeC {\\texteuro } \\IeC {\\textemdash } \\IeC {\\guillemetleft }\\IeC {\\cyrya }\\IeC {\\guillemetright }"},
    {"signs written otherwise", TO_UTF8,
     "\\IeC {\\S  }\\IeC {\\dots  }\\IeC {\\nobreakspace  }\\pm \\IeC {\\textblacksquare }\\IeC {\\guillemotleft }"
     "\\IeC {\\textflorin }",
     "\\IeC {\\S  }\\IeC {\\dots  }\\IeC {\\nobreakspace  }\\pm \\IeC {\\textblacksquare }\\IeC {\\guillemotleft }"
     "\\IeC {\\textflorin }"},
    {"signs outside the table", TO_ESCAPES, u8"§…\u00A0±■‒―ƒ", u8"§…\u00A0±■‒―ƒ"},
    {"three-byte forms cut or broken", TO_ESCAPES, "\xE2\x80\xE2\x80\x94\xE2\x80\x7F\xE2\x84\xD0\x90\xE2\x80",
     "\xE2\x80\\IeC {\\textemdash }\xE2\x80\x7F\xE2\x84\\IeC {\\CYRA }\xE2\x80"},
    {"overlong forms", TO_ESCAPES, "\xC1\xBF\xE0\x82\xAB\xE0\x90\xB0", "\xC1\xBF\xE0\x82\xAB\xE0\x90\xB0"},
    {"cut three-byte form before a letter", TO_ESCAPES, "\xE0\xD1\x91", "\xE0\\IeC {\\cyryo }"},
    {"stray trail bytes", TO_ESCAPES, "\x90\xD0\x90\x90", "\x90\\IeC {\\CYRA }\x90"},
    {"zero bytes", TO_ESCAPES, "\0\xD0\0\x90\xD1\x8F\0"s, "\0\xD0\0\x90\\IeC {\\cyrya }\0"s},
    {"lead byte at the very end", TO_ESCAPES, "\xD1\x80\xD1", "\\IeC {\\cyrr }\xD1"},
};

TEST(CyrillicUtf8, CasesUnderEveryReadPattern)
{
    for (const Case& c : CASES) {
        const std::string what = std::string(c.direction.name) + ", " + c.what;
        // The model must give each case's expected output, since other tests use it as the
        // expected output for inputs no one wrote by hand.
        ASSERT_EQ(c.direction.model(c.input), c.expected) << what;
        for (const auto& pattern : READ_PATTERNS) {
            EXPECT_EQ(convert_in_memory(c.direction.convert, c.input, pattern), c.expected)
                << what << ", first read size " << (pattern.empty() ? 0 : pattern[0]);
        }
    }
}

// Escapes, letters, their near misses and other bytes, in random order.
std::string mixed_text(std::mt19937& random, std::size_t size)
{
    // Starts of escapes, closing braces, leads without trails and a three-byte sign, to put near
    // misses next to real escapes.
    const std::string pieces[] = {"\\IeC {\\", "\\IeC {\\cyr", "\\IeC {\\'\\", "\\", " }", "}",
                                  "\xD0", "\xD1", "\xD2", "\xD3", "\xC2", "\xE2", "\xE2\x80", u8"₽", "\0"s, "x"};
    std::string text;
    while (text.size() < size) {
        // Out of eight picks, three give a whole escape, two a letter's UTF-8, two a piece, and
        // one any byte.
        const auto pick = random() % 8;
        if (pick < 3) {
            text += reference_escape(static_cast<int>(random() % ESCAPED_COUNT));
        } else if (pick < 5) {
            text += reference_utf8(static_cast<int>(random() % ESCAPED_COUNT));
        } else if (pick < 7) {
            text += pieces[random() % std::size(pieces)];
        } else {
            text += static_cast<char>(random() % 256);
        }
    }
    return text;
}

// Both reads of every split into two give what one read gives.
TEST(CyrillicUtf8, EverySplitPointGivesTheSameOutput)
{
    std::mt19937 random(20261212);
    // Every escape, then every letter, then 600 bytes of mixed text, so the splits cut every entry
    // in every direction somewhere.
    const std::string text = all_escapes() + reference_escapes_to_utf8(all_escapes()) + mixed_text(random, 600);
    for (const Direction& direction : BOTH) {
        const std::string expected = direction.model(text);
        for (std::size_t split = 0; split <= text.size(); ++split) {
            ASSERT_EQ(convert_in_memory(direction.convert, text, {split, text.size()}), expected)
                << direction.name << ", split at " << split;
        }
    }
}

// Inputs several buffers long, whose output (up to 8.5 times the input)
// fills the output buffer many times over, under random read sizes.
TEST(CyrillicUtf8, LongInputsMatchTheModel)
{
    std::mt19937 random(20261213);
    // letters is the same text with its escapes turned into UTF-8, so each direction also gets
    // input dense in what it converts.
    const std::string text = mixed_text(random, 3 * UTF8_CHUNK_SIZE);
    const std::string letters = reference_escapes_to_utf8(text);
    for (const Direction& direction : BOTH) {
        for (const std::string& input : {text, letters}) {
            const std::string expected = direction.model(input);
            EXPECT_EQ(convert_in_memory(direction.convert, input), expected) << direction.name;
            for (int trial = 0; trial < 4; ++trial) {
                std::vector<std::size_t> sizes;
                for (int i = 0; i < 5; ++i) {
                    // Trials 0 and 1 read up to 40 bytes at a time; trials 2 and 3 read up to a
                    // chunk plus 100.
                    sizes.push_back(1 + random() % (trial < 2 ? 40 : UTF8_CHUNK_SIZE + 100));
                }
                ASSERT_EQ(convert_in_memory(direction.convert, input, sizes), expected)
                    << direction.name << ", trial " << trial;
            }
        }
    }
}

// Letters to escapes and back is the identity on text that holds no
// escapes; escapes already in the text come back as letters either way.
TEST(CyrillicUtf8, RoundTrips)
{
    std::mt19937 random(20261214);
    std::vector<std::string> inputs;
    for (const Case& c : CASES) {
        inputs.push_back(c.input);
    }
    for (int i = 0; i < 50; ++i) {
        inputs.push_back(mixed_text(random, random() % 200));
    }
    for (const std::string& x : inputs) {
        const std::string letters = convert_in_memory(escapes_to_utf8, x);
        const std::string escapes = convert_in_memory(utf8_to_escapes, x);
        // Converting the other way's output must reach the same result as converting x directly.
        EXPECT_EQ(convert_in_memory(escapes_to_utf8, escapes), letters) << x;
        EXPECT_EQ(convert_in_memory(utf8_to_escapes, letters), escapes) << x;
        // When x has nothing to convert to letters, going to escapes and back must give x itself.
        if (letters == x) {
            EXPECT_EQ(convert_in_memory(escapes_to_utf8, escapes), x) << x;
        }
    }
}

TEST(CyrillicUtf8, ReadFailuresAreReported)
{
    std::mt19937 random(20261215);
    const std::string input = mixed_text(random, 3 * UTF8_CHUNK_SIZE);
    for (const Direction& direction : BOTH) {
        const std::string expected = direction.model(input);
        // Failures at the start, one byte in, inside the second chunk, and at the end; reads of
        // three bytes under a chunk keep read and chunk boundaries out of step.
        for (const std::size_t offset : {std::size_t{0}, std::size_t{1}, UTF8_CHUNK_SIZE + 5, input.size()}) {
            MemorySource source(input, {UTF8_CHUNK_SIZE - 3});
            source.fail_at(offset, EIO);
            StringSink sink;
            const ConvertResult result = direction.convert(source, sink);
            EXPECT_EQ(result.status, ConvertStatus::read_failed) << direction.name << " " << offset;
            EXPECT_EQ(result.error, EIO);
            // Whatever was written before the failure must be a prefix of the model's output.
            EXPECT_EQ(sink.text, expected.substr(0, sink.text.size()));
        }
    }
}

TEST(CyrillicUtf8, WriteFailuresAreReported)
{
    std::mt19937 random(20261216);
    const std::string input = mixed_text(random, 3 * UTF8_CHUNK_SIZE);
    for (const Direction& direction : BOTH) {
        const std::string expected = direction.model(input);
        for (const std::size_t capacity :
             {std::size_t{0}, std::size_t{1}, expected.size() / 2, expected.size() - 1}) {
            MemorySource source(input);
            StringSink sink(capacity);
            const ConvertResult result = direction.convert(source, sink);
            EXPECT_EQ(result.status, ConvertStatus::write_failed) << direction.name << " " << capacity;
            EXPECT_EQ(result.error, ENOSPC);
            EXPECT_EQ(sink.text, expected.substr(0, capacity));
        }
        MemorySource source(input);
        // A sink exactly the size of the output must succeed, so the converter writes nothing
        // beyond the output.
        StringSink exact(expected.size());
        EXPECT_EQ(direction.convert(source, exact).status, ConvertStatus::ok) << direction.name;
        EXPECT_EQ(exact.text, expected);
    }
}

// A style passes as it is when it is UTF-8, and with every byte from 80 up
// as ^^xx when any of it is not.
TEST(CyrillicUtf8, EightBitStylesHaveTheirHighBytesHidden)
{
    // The whole text decides. A single sequence that is not UTF-8 anywhere hides every byte from
    // 0x80 up, bytes of well-formed letters included: D0 96 followed by a cut D0 gives
    // ^^d0^^96^^d0. Hex digits come out lower case. The highest valid four-byte form passes, while
    // one past U+10FFFF, a surrogate and an overlong form each count as not UTF-8.
    const struct {
        const char* what;
        std::string style;
        std::string expected;
    } cases[] = {
        {"ASCII", "preamble \"\\\\begin{theindex}\\n\"\n", "preamble \"\\\\begin{theindex}\\n\"\n"},
        {"UTF-8 letters and other forms", u8"Ж «ё» € 😀", u8"Ж «ё» € 😀"},
        {"the highest forms", "\xED\x9F\xBF\xEF\xBF\xBF\xF4\x8F\xBF\xBF", "\xED\x9F\xBF\xEF\xBF\xBF\xF4\x8F\xBF\xBF"},
        {"cp1251: Р before a dash, quotes", "\xD0\x96 \xAB\xC0\xBB", "^^d0^^96 ^^ab^^c0^^bb"},
        {"koi8-r", "\xF5\xCB\xC1\xDA\xC1\xD4\xC5\xCC\xD8 \xD0\xD1", "^^f5^^cb^^c1^^da^^c1^^d4^^c5^^cc^^d8 ^^d0^^d1"},
        {"a UTF-8 letter, then a form cut at the end", "\xD0\x96\xD0", "^^d0^^96^^d0"},
        {"a stray trail byte", "a\x85", "a^^85"},
        {"an overlong form", "\xC0\x80", "^^c0^^80"},
        {"a surrogate", "\xED\xA0\x80", "^^ed^^a0^^80"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", "^^f4^^90^^80^^80"},
        {"a three-byte form cut short", "\xE2\x82z", "^^e2^^82z"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(hide_8bit_bytes(c.style), c.expected) << c.what;
    }
}

}  // namespace
}  // namespace tavlon
