/*
 * Wraps the ICU API that icu::load supplies, for the engine's sorting. open builds a collator from
 * a locale, re-opens it with the caller's rules appended after the locale's own where there are
 * any, then applies the attributes. Every text reaches ICU as UTF-16, converted by to_utf16 into
 * member buffers that each call overwrites, so calls on one Collation share that state. Sort keys
 * are appended to the caller's string, and primary_of cuts one back to its primary level.
 */
#include "collation.h"

namespace tavlon::engine {
namespace {

std::string icu_problem(const icu::Api& api, int status, const std::string& what)
{
    return what + ": " + api.u_errorName(status);
}

}  // namespace

IcuVersion icu_version()
{
    const icu::Loading& icu = icu::load();
    if (icu.api == nullptr) {
        return {{}, icu.problem};
    }
    std::uint8_t parts[4] = {};
    icu.api->u_getVersion(parts);
    std::string version = std::to_string(parts[0]) + "." + std::to_string(parts[1]);
    for (const int part : {2, 3}) {  // as ICU writes it: 72.1, 4.8.1.1
        if (parts[part] != 0 || (part == 2 && parts[3] != 0)) {
            version += "." + std::to_string(parts[part]);
        }
    }
    return {version, {}};
}

void to_utf16(std::string_view utf8, std::u16string& out)
{
    // Never more units than bytes: written in place, not appended one by one.
    out.resize(utf8.size());
    // Sized to the byte count first: a 4-byte UTF-8 character becomes only two units, so units
    // never passes the size and the final resize only shrinks.
    std::size_t units = 0;
    for (std::size_t at = 0; at < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[at]);
        if (lead < 0x80) {
            out[units++] = lead;
            ++at;
            continue;
        }
        const auto [c, length] = first_code_point(utf8.substr(at));
        at += length;
        if (c < 0x10000) {
            out[units++] = static_cast<char16_t>(c);
        } else {
            // For U+1F600, c - 0x10000 is 0xF600, giving 0xD83D and then 0xDE00.
            out[units++] = static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out[units++] = static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
    }
    out.resize(units);
}

std::string utf8_of(std::u16string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        // A lead surrogate takes the next unit as its trail; a lead at the very end goes to
        // append_utf8 alone.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size()) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        }
        append_utf8(c, out);
    }
    return out;
}

std::string_view primary_of(std::string_view sort_key)
{
    // With no separator, find gives npos and the whole key is kept.
    return sort_key.substr(0, sort_key.find('\x01'));  // ICU's level separator
}

CollationOpening Collation::open(const CollationSettings& settings)
{
    const icu::Loading& loading = icu::load();
    if (loading.api == nullptr) {
        return {nullptr, loading.problem};
    }
    const icu::Api& api = *loading.api;
    int status = icu::ZERO_ERROR;
    UCollator* collator = api.ucol_open(settings.locale.c_str(), &status);
    if (icu::failed(status)) {
        return {nullptr, icu_problem(api, status, "ICU has no collation for locale \"" + settings.locale + "\"")};
    }
    // The tailoring is the locale's rules followed by the caller's, so the collator is closed and
    // rebuilt from the joined text.
    if (!settings.rules.empty()) {
        int32_t length = 0;
        const char16_t* base = api.ucol_getRules(collator, &length);
        std::u16string rules(base, static_cast<std::size_t>(length));
        std::u16string added;
        to_utf16(settings.rules, added);
        rules += added;
        api.ucol_close(collator);
        icu::ParseError parse{};
        collator = api.ucol_openRules(rules.data(), static_cast<int32_t>(rules.size()), icu::DEFAULT, icu::DEFAULT,
                                      &parse, &status);
        if (icu::failed(status)) {
            return {nullptr, icu_problem(api, status, "the collation rules are not ICU's")};
        }
    }
    // Owned before the attributes are set, so a refused attribute still closes the collator
    // through the destructor.
    auto collation = std::make_unique<Collation>(api, collator);
    for (const auto& [attribute, value] : settings.attributes) {
        api.ucol_setAttribute(collator, attribute, value, &status);
        if (icu::failed(status)) {
            return {nullptr, icu_problem(api, status, "ICU refuses a collation attribute")};
        }
    }
    return {std::move(collation), {}};
}

Collation::~Collation()
{
    api_.ucol_close(collator_);
}

void Collation::append_sort_key(std::string_view utf8, std::string& key) const
{
    to_utf16(utf8, text_);
    const std::size_t start = key.size();
    const auto length = static_cast<int32_t>(text_.size());
    // A first guess, 4 bytes a unit plus 16: 3 units give 28 bytes. ICU returns the length it
    // needs, closing zero included; a larger need is retried at that size, and 0 doubles the room.
    std::size_t room = text_.size() * 4 + 16;
    for (;;) {
        key.resize(start + room);
        const int32_t needed = api_.ucol_getSortKey(collator_, text_.data(), length,
                                                    reinterpret_cast<uint8_t*>(&key[start]),
                                                    static_cast<int32_t>(room));
        if (needed > 0 && static_cast<std::size_t>(needed) <= room) {
            key.resize(start + static_cast<std::size_t>(needed) - 1);  // without the closing zero
            return;
        }
        room = needed > 0 ? static_cast<std::size_t>(needed) : room * 2;
    }
}

std::string Collation::primary_key(std::string_view utf8) const
{
    std::string key;
    append_sort_key(utf8, key);
    key.resize(primary_of(key).size());
    return key;
}

int Collation::compare(std::string_view a, std::string_view b) const
{
    to_utf16(a, text_);
    // Two buffers, as ICU reads both texts in the same call.
    to_utf16(b, other_);
    return api_.ucol_strcoll(collator_, text_.data(), static_cast<int32_t>(text_.size()), other_.data(),
                             static_cast<int32_t>(other_.size()));
}

}  // namespace tavlon::engine
