// ICU linked with the program, as Linux distributions ship it. ICU's own
// names carry its version (ucol_open_72); these wrappers give the engine
// the plain ones, with statuses as int.
#include "icu_api.h"

#include <unicode/uchar.h>
#include <unicode/ulocdata.h>
#include <unicode/unorm2.h>
#include <unicode/ucol.h>
#include <unicode/uscript.h>
#include <unicode/uset.h>
#include <unicode/ustring.h>
#include <unicode/uversion.h>
#include <unicode/utypes.h>

namespace tavlon::engine::icu {
namespace {

// Runs call with an ICU status and hands it back as int.
template <typename Call>
auto with_status(int* status, Call call)
{
    // ICU functions return at once when handed a failing status, so the caller's status is the
    // starting code rather than being reset, and whatever ICU leaves is written back.
    UErrorCode code = static_cast<UErrorCode>(*status);
    auto result = call(&code);
    *status = code;
    return result;
}

// Positional aggregate: each lambda, having no captures, converts to the function pointer of the
// Api field in the same place, so the order here must follow Api's declaration.
constexpr Api LINKED = {
    [](const char* locale, int* status) {
        return with_status(status, [&](UErrorCode* code) { return ::ucol_open(locale, code); });
    },
    [](const char16_t* rules, int32_t length, int normalization, int strength, ParseError* parse_error,
       int* status) {
        // UParseError's two context arrays hold U_PARSE_CONTEXT_LEN units each; the assertion
        // checks that the layouts have the same total size, and the fields are then copied one by
        // one rather than cast.
        static_assert(sizeof(ParseError) == sizeof(UParseError));
        // Zero-initialised, so the copied fields are defined even when ICU sets none of them.
        UParseError parse{};
        UCollator* collator = with_status(status, [&](UErrorCode* code) {
            return ::ucol_openRules(rules, length, static_cast<UColAttributeValue>(normalization),
                                    static_cast<UCollationStrength>(strength), &parse, code);
        });
        // A null parse_error is allowed, and the parse details are then dropped.
        if (parse_error != nullptr) {
            parse_error->line = parse.line;
            parse_error->offset = parse.offset;
            for (int i = 0; i < U_PARSE_CONTEXT_LEN; ++i) {
                parse_error->pre_context[i] = parse.preContext[i];
                parse_error->post_context[i] = parse.postContext[i];
            }
        }
        return collator;
    },
    [](const UCollator* collator, int32_t* length) { return ::ucol_getRules(collator, length); },
    [](UCollator* collator, int attribute, int value, int* status) {
        // ucol_setAttribute returns void, which with_status cannot keep in its result, so the
        // status is carried across by hand.
        UErrorCode code = static_cast<UErrorCode>(*status);
        ::ucol_setAttribute(collator, static_cast<UColAttribute>(attribute), static_cast<UColAttributeValue>(value),
                            &code);
        *status = code;
    },
    [](const UCollator* collator, const char16_t* text, int32_t length, uint8_t* key, int32_t capacity) {
        // This call takes no status: ICU returns the key's full length, which may exceed capacity,
        // so a caller can size a buffer and call again.
        return ::ucol_getSortKey(collator, text, length, key, capacity);
    },
    [](const UCollator* collator, const char16_t* a, int32_t a_length, const char16_t* b, int32_t b_length) {
        // UCollationResult is negative, zero or positive for less, equal or greater, so as an int
        // it can be compared with zero.
        return static_cast<int>(::ucol_strcoll(collator, a, a_length, b, b_length));
    },
    [](UCollator* collator) { ::ucol_close(collator); },
    [](int32_t c) { return ::u_charType(c); },
    [](int32_t c) { return ::u_toupper(c); },
    [](int32_t c) { return ::u_tolower(c); },
    [](char16_t* out, int32_t capacity, const char16_t* text, int32_t length, const char* locale, int* status) {
        return with_status(status,
                           [&](UErrorCode* code) { return ::u_strToUpper(out, capacity, text, length, locale, code); });
    },
    [](int32_t c, int* status) {
        // The UScriptCode comes back as an int, to be matched against the SCRIPT_ constants.
        return static_cast<int>(with_status(status, [&](UErrorCode* code) { return ::uscript_getScript(c, code); }));
    },
    [](int status) { return ::u_errorName(static_cast<UErrorCode>(status)); },
    [](int* status) { return with_status(status, [&](UErrorCode* code) { return ::unorm2_getNFDInstance(code); }); },
    [](const UNormalizer2* normalizer, const char16_t* text, int32_t length, char16_t* out, int32_t capacity,
       int* status) {
        return with_status(status, [&](UErrorCode* code) {
            return ::unorm2_normalize(normalizer, text, length, out, capacity, code);
        });
    },
    [](uint8_t version[4]) { ::u_getVersion(version); },
    [](const char* locale, int* status) {
        return with_status(status, [&](UErrorCode* code) { return ::ulocdata_open(locale, code); });
    },
    [](ULocaleData* data) { ::ulocdata_close(data); },
    [](ULocaleData* data, USet* fill, uint32_t options, int type, int* status) {
        return with_status(status, [&](UErrorCode* code) {
            return ::ulocdata_getExemplarSet(data, fill, options, static_cast<ULocaleDataExemplarSetType>(type),
                                             code);
        });
    },
    [] { return ::uset_openEmpty(); },
    [](USet* set) { ::uset_close(set); },
    [](const USet* set) { return ::uset_getItemCount(set); },
    [](const USet* set, int32_t index, int32_t* start, int32_t* end, char16_t* text, int32_t capacity,
       int* status) {
        return with_status(status, [&](UErrorCode* code) {
            return ::uset_getItem(set, index, start, end, text, capacity, code);
        });
    },
};

}  // namespace

const Loading& load()
{
    // Built on the first call under C++ static initialisation; with ICU linked in, api is always
    // set and problem is empty.
    static const Loading linked{&LINKED, {}};
    return linked;
}

}  // namespace tavlon::engine::icu
