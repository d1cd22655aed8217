/* For the Windows tests under Wine only, never shipped: Wine has no ICU,
 * so this Wine builtin icu.dll stands in for Windows' own. It exports
 * ICU's C functions under their plain names (icu.exports) and hands each to
 * the build machine's ICU, whose headers map them to its versioned names
 * (ucol_open_72). The Windows side calls in the Windows x64 convention:
 * windef.h makes __cdecl ms_abi there. */
#include <windef.h>

#include <unicode/uchar.h>
#include <unicode/ulocdata.h>
#include <unicode/ucol.h>
#include <unicode/uscript.h>
#include <unicode/unorm2.h>
#include <unicode/uset.h>
#include <unicode/ustring.h>

/* Each function here passes its arguments unchanged to the ICU function named without the standin_
   prefix and returns what that function returns, so status codes and buffer rules are ICU's own.
   __cdecl gives every one of them the calling convention that callers on the Windows side use. */
UCollator* __cdecl standin_ucol_open(const char* locale, UErrorCode* status)
{
    return ucol_open(locale, status);
}

/* Errors in the rules text come back through status, and parse_error records where the error is. */
UCollator* __cdecl standin_ucol_openRules(const UChar* rules, int32_t length, UColAttributeValue normalization,
                                          UCollationStrength strength, UParseError* parse_error, UErrorCode* status)
{
    return ucol_openRules(rules, length, normalization, strength, parse_error, status);
}

/* The returned rules belong to the collator and stay valid only until it is closed; length
   receives their count of UChars. */
const UChar* __cdecl standin_ucol_getRules(const UCollator* collator, int32_t* length)
{
    return ucol_getRules(collator, length);
}

void __cdecl standin_ucol_setAttribute(UCollator* collator, UColAttribute attribute, UColAttributeValue value,
                                       UErrorCode* status)
{
    ucol_setAttribute(collator, attribute, value, status);
}

/* Returns the full key length even when it exceeds capacity, so a caller can ask once with a small
   buffer and again with one that fits. */
int32_t __cdecl standin_ucol_getSortKey(const UCollator* collator, const UChar* text, int32_t length, uint8_t* key,
                                        int32_t capacity)
{
    return ucol_getSortKey(collator, text, length, key, capacity);
}

UCollationResult __cdecl standin_ucol_strcoll(const UCollator* collator, const UChar* a, int32_t a_length,
                                              const UChar* b, int32_t b_length)
{
    return ucol_strcoll(collator, a, a_length, b, b_length);
}

/* Closes a collator opened by either of the open functions above. */
void __cdecl standin_ucol_close(UCollator* collator)
{
    ucol_close(collator);
}

int8_t __cdecl standin_u_charType(UChar32 c)
{
    return u_charType(c);
}

UChar32 __cdecl standin_u_toupper(UChar32 c)
{
    return u_toupper(c);
}

UChar32 __cdecl standin_u_tolower(UChar32 c)
{
    return u_tolower(c);
}

/* When capacity is too small, status reports a buffer overflow and the result is the length
   needed. */
int32_t __cdecl standin_u_strToUpper(UChar* out, int32_t capacity, const UChar* text, int32_t length,
                                     const char* locale, UErrorCode* status)
{
    return u_strToUpper(out, capacity, text, length, locale, status);
}

UScriptCode __cdecl standin_uscript_getScript(UChar32 c, UErrorCode* status)
{
    return uscript_getScript(c, status);
}

const char* __cdecl standin_u_errorName(UErrorCode status)
{
    return u_errorName(status);
}

/* The returned normalizer is shared by ICU and is not closed by the caller. */
const UNormalizer2* __cdecl standin_unorm2_getNFDInstance(UErrorCode* status)
{
    return unorm2_getNFDInstance(status);
}

int32_t __cdecl standin_unorm2_normalize(const UNormalizer2* normalizer, const UChar* text, int32_t length,
                                         UChar* out, int32_t capacity, UErrorCode* status)
{
    return unorm2_normalize(normalizer, text, length, out, capacity, status);
}

void __cdecl standin_u_getVersion(UVersionInfo version)
{
    u_getVersion(version);
}

ULocaleData* __cdecl standin_ulocdata_open(const char* locale, UErrorCode* status)
{
    return ulocdata_open(locale, status);
}

void __cdecl standin_ulocdata_close(ULocaleData* data)
{
    ulocdata_close(data);
}

/* With fill null, a new set is opened that the caller releases through standin_uset_close;
   otherwise fill itself receives the exemplars. */
USet* __cdecl standin_ulocdata_getExemplarSet(ULocaleData* data, USet* fill, uint32_t options,
                                               ULocaleDataExemplarSetType type, UErrorCode* status)
{
    return ulocdata_getExemplarSet(data, fill, options, type, status);
}

USet* __cdecl standin_uset_openEmpty(void)
{
    return uset_openEmpty();
}

void __cdecl standin_uset_close(USet* set)
{
    uset_close(set);
}

int32_t __cdecl standin_uset_getItemCount(const USet* set)
{
    return uset_getItemCount(set);
}

/* For an index that names a range, start and end receive the range and the result is 0; for a
   string item, the result is the string's length. */
int32_t __cdecl standin_uset_getItem(const USet* set, int32_t index, UChar32* start, UChar32* end, UChar* text,
                                     int32_t capacity, UErrorCode* status)
{
    return uset_getItem(set, index, start, end, text, capacity, status);
}
