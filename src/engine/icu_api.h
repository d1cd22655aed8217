// The few functions of ICU's C API that the engine calls, declared here so
// that the engine builds the same against the system's linked library
// (Linux) and one loaded at run time (Windows, whose icu.dll has no
// headers). Enumerations travel as int and statuses as int, which is how
// ICU passes them.
#pragma once

#include <cstdint>
#include <string>

// The same tag as ICU's own, so that the linked backend needs no casts.
struct UCollator;
struct UNormalizer2;
struct USet;
struct ULocaleData;

namespace tavlon::engine::icu {

constexpr int ZERO_ERROR = 0;
[[nodiscard]] inline bool failed(int status) { return status > ZERO_ERROR; }

// UColAttribute
constexpr int FRENCH_COLLATION = 0;
constexpr int ALTERNATE_HANDLING = 1;
constexpr int CASE_FIRST = 2;
constexpr int CASE_LEVEL = 3;
constexpr int NORMALIZATION_MODE = 4;
constexpr int STRENGTH = 5;
constexpr int HIRAGANA_QUATERNARY_MODE = 6;
constexpr int NUMERIC_COLLATION = 7;

// UColAttributeValue
constexpr int DEFAULT = -1;
constexpr int PRIMARY = 0;
constexpr int SECONDARY = 1;
constexpr int TERTIARY = 2;
constexpr int QUATERNARY = 3;
constexpr int IDENTICAL = 15;
constexpr int OFF = 16;
constexpr int ON = 17;
constexpr int SHIFTED = 20;
constexpr int NON_IGNORABLE = 21;
constexpr int LOWER_FIRST = 24;
constexpr int UPPER_FIRST = 25;

// UScriptCode.
constexpr int SCRIPT_COMMON = 0;
constexpr int SCRIPT_ARABIC = 2;
constexpr int SCRIPT_CYRILLIC = 8;
constexpr int SCRIPT_DEVANAGARI = 10;
constexpr int SCRIPT_GREEK = 14;
constexpr int SCRIPT_HAN = 17;
constexpr int SCRIPT_HANGUL = 18;
constexpr int SCRIPT_HEBREW = 19;
constexpr int SCRIPT_HIRAGANA = 20;
constexpr int SCRIPT_KATAKANA = 22;
constexpr int SCRIPT_LATIN = 25;
constexpr int SCRIPT_THAI = 38;

// ULocaleDataExemplarSetType
constexpr int EXEMPLARS_STANDARD = 0;
constexpr int EXEMPLARS_INDEX = 2;

// UCharCategory values of u_charType that the engine asks about.
constexpr int DECIMAL_DIGIT_NUMBER = 9;

struct ParseError {
    int32_t line;
    int32_t offset;
    char16_t pre_context[16];
    char16_t post_context[16];
};

struct Api {
    UCollator* (*ucol_open)(const char* locale, int* status);
    UCollator* (*ucol_openRules)(const char16_t* rules, int32_t length, int normalization, int strength,
                                 ParseError* parse_error, int* status);
    const char16_t* (*ucol_getRules)(const UCollator* collator, int32_t* length);
    void (*ucol_setAttribute)(UCollator* collator, int attribute, int value, int* status);
    int32_t (*ucol_getSortKey)(const UCollator* collator, const char16_t* text, int32_t length, uint8_t* key,
                               int32_t capacity);
    int (*ucol_strcoll)(const UCollator* collator, const char16_t* a, int32_t a_length, const char16_t* b,
                        int32_t b_length);
    void (*ucol_close)(UCollator* collator);
    int8_t (*u_charType)(int32_t c);
    int32_t (*u_toupper)(int32_t c);
    int32_t (*u_tolower)(int32_t c);
    int32_t (*u_strToUpper)(char16_t* out, int32_t capacity, const char16_t* text, int32_t length,
                            const char* locale, int* status);
    int (*uscript_getScript)(int32_t c, int* status);
    const char* (*u_errorName)(int status);
    const UNormalizer2* (*unorm2_getNFDInstance)(int* status);
    int32_t (*unorm2_normalize)(const UNormalizer2* normalizer, const char16_t* text, int32_t length, char16_t* out,
                                int32_t capacity, int* status);
    void (*u_getVersion)(uint8_t version[4]);

    // The letters a locale heads its index with; null where this ICU lacks
    // them, and the headings then go by the first letter alone.
    ULocaleData* (*ulocdata_open)(const char* locale, int* status);
    void (*ulocdata_close)(ULocaleData* data);
    USet* (*ulocdata_getExemplarSet)(ULocaleData* data, USet* fill, uint32_t options, int type, int* status);
    USet* (*uset_openEmpty)();
    void (*uset_close)(USet* set);
    int32_t (*uset_getItemCount)(const USet* set);
    int32_t (*uset_getItem)(const USet* set, int32_t index, int32_t* start, int32_t* end, char16_t* text,
                            int32_t capacity, int* status);
};

struct Loading {
    const Api* api = nullptr;  // null where ICU cannot be had
    std::string problem;       // then what is missing, in the user's words
};

// ICU, found once for the process.
[[nodiscard]] const Loading& load();

}  // namespace tavlon::engine::icu
