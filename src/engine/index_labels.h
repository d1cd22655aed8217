// The letters that head an index in a locale, as ICU's alphabetic index
// makes them from the locale's index characters (Ł after L, CH after H,
// Å Ä Ö after Z in Swedish), with ICU's C API alone, which is all that
// Windows' ICU has.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "collation.h"

namespace tavlon::engine {

class IndexLabels {
public:
    // None where the locale has no index characters, nor ICU the functions
    // that read them.
    IndexLabels(const Collation& collation, const std::string& locale);

    struct Label {
        std::string heading;  // UTF-8, as the locale writes it: "CH", "Ø"
        std::string primary;  // its primary weights, as primary_of gives them
        std::string bound;    // those of the label and U+FFFF: above every key that begins with it
    };

    static constexpr std::size_t NONE = static_cast<std::size_t>(-1);

    // The label a key with these primary weights goes under: the last that
    // sorts at or before it, where the key begins with it; else NONE.
    [[nodiscard]] std::size_t find(std::string_view primary) const;

    [[nodiscard]] const std::vector<Label>& labels() const { return labels_; }

private:
    std::vector<Label> labels_;  // in the collation's order, one for each primary weight
};

}  // namespace tavlon::engine
