#include "engine/collation.h"

namespace tavlon::engine {
namespace {

constexpr char32_t REPLACEMENT = 0xFFFD;

std::string icu_problem(const icu::Api& api, int status, const std::string& what)
{
    return what + ": " + api.u_errorName(status);
}

}  // namespace

std::pair<char32_t, std::size_t> first_code_point(std::string_view utf8)
{
    if (utf8.empty()) {
        return {0, 0};
    }
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(utf8[i]); };
    const unsigned lead = byte(0);
    if (lead < 0x80) {
        return {lead, 1};
    }
    std::size_t length = 0;
    char32_t c = 0;
    char32_t least = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, c = lead & 0x1Fu, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, c = lead & 0x0Fu, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, c = lead & 0x07u, least = 0x10000;
    } else {
        return {REPLACEMENT, 1};
    }
    if (utf8.size() < length) {
        return {REPLACEMENT, 1};
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0u) != 0x80) {
            return {REPLACEMENT, 1};
        }
        c = c << 6 | (byte(i) & 0x3Fu);
    }
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        return {REPLACEMENT, 1};
    }
    return {c, length};
}

void append_utf8(char32_t c, std::string& out)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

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
    out.clear();
    while (!utf8.empty()) {
        const auto [c, length] = first_code_point(utf8);
        utf8.remove_prefix(length);
        if (c < 0x10000) {
            out += static_cast<char16_t>(c);
        } else {
            out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
    }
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

int Collation::compare(std::string_view a, std::string_view b) const
{
    to_utf16(a, text_);
    to_utf16(b, other_);
    return api_.ucol_strcoll(collator_, text_.data(), static_cast<int32_t>(text_.size()), other_.data(),
                             static_cast<int32_t>(other_.size()));
}

}  // namespace tavlon::engine
