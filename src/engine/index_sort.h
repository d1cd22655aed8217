// Index entries into the order of the document's language: one sort key
// per entry and level, computed once; entries of one item merged, their
// pages made page lists; items grouped under their headings.
#pragma once

#include <string>
#include <vector>

#include "collation.h"
#include "index_reader.h"
#include "sorted_index.h"
#include "stop_check.h"
#include "style.h"

namespace tavlon::engine {

struct SortOptions {
    bool letter_ordering = false;     // -l: blanks do not count in the order
    bool no_implicit_ranges = false;  // -r
    StopCheck stopped = nullptr;
};

struct CollationChoice {
    CollationSettings settings;
    std::string problem;  // a style setting that cannot be honoured, in the user's words
};

// The collation that the style's icu_locale, icu_rules, icu_attributes and
// character_order ask for.
[[nodiscard]] CollationChoice collation_of(const Style& style);

struct SortOutcome {
    std::vector<PageWarning> warnings;  // from the page lists, in input order
    bool stopped = false;               // given up: out has part of the index
};

// entries in input order, as read_index gives them, handed to out sorted.
[[nodiscard]] SortOutcome sort_index_into(const std::vector<IndexEntry>& entries, const Style& style,
                                          const Collation& collation, SortOptions options, SortedItems& out);

// The same, held whole. Given up, stopped is set and nothing else.
[[nodiscard]] SortedIndex sort_index(const std::vector<IndexEntry>& entries, const Style& style,
                                     const Collation& collation, SortOptions options = {});

}  // namespace tavlon::engine
