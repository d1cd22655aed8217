// ICU collation for the engine: sort keys for keys in UTF-8, under a
// locale, tailoring rules and attributes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "icu_api.h"
#include "utf8.h"

namespace tavlon::engine {

struct CollationSettings {
    std::string locale;                            // ICU's id, "ru" or "de@collation=phonebook"; empty for root
    std::string rules;                             // UTF-8 rules laid over the locale's
    std::vector<std::pair<int, int>> attributes;  // icu::STRENGTH and the like, with their values
};

class Collation;

struct CollationOpening {
    std::unique_ptr<Collation> collation;  // null on failure
    std::string problem;                   // then why, in the user's words
};

class Collation {
public:
    [[nodiscard]] static CollationOpening open(const CollationSettings& settings);

    Collation(const icu::Api& api, UCollator* collator) : api_(api), collator_(collator) {}
    ~Collation();
    Collation(const Collation&) = delete;
    Collation& operator=(const Collation&) = delete;

    // Appends utf8's sort key, without its closing zero; keys compare as
    // byte strings. Bytes that are not UTF-8 count as U+FFFD.
    void append_sort_key(std::string_view utf8, std::string& key) const;

    // utf8's primary weights: primary_of its sort key.
    [[nodiscard]] std::string primary_key(std::string_view utf8) const;

    // <0, 0, >0 as ICU compares a and b.
    [[nodiscard]] int compare(std::string_view a, std::string_view b) const;

    [[nodiscard]] const icu::Api& api() const { return api_; }

private:
    const icu::Api& api_;
    UCollator* collator_;
    mutable std::u16string text_;  // reused between calls
    mutable std::u16string other_;
};

// The ICU that sorts, as "72.1"; empty where none can be had, with why.
struct IcuVersion {
    std::string version;
    std::string problem;
};
[[nodiscard]] IcuVersion icu_version();

// utf8 as UTF-16 in out (replaced), bytes that are not UTF-8 as U+FFFD.
void to_utf16(std::string_view utf8, std::u16string& out);

// UTF-16 text as UTF-8.
[[nodiscard]] std::string utf8_of(std::u16string_view text);

// The primary level of a key that append_sort_key gave: what it weighs at
// ICU's primary strength, compared as bytes.
[[nodiscard]] std::string_view primary_of(std::string_view sort_key);

}  // namespace tavlon::engine
