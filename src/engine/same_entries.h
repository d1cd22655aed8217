// An index names most of its entries on several pages, a line for each: the
// lines of one entry sort by one key, made once.
#pragma once

#include <cstdint>
#include <vector>

#include "index_reader.h"

namespace tavlon::engine {

// For each entry in turn, the first one before it with the same levels, keys
// and texts alike (where a sort key comes from), found by a table of four
// bytes for each entry and a half.
class SameEntries {
public:
    explicit SameEntries(const std::vector<IndexEntry>& entries);

    // The first of the entries up to i with i's levels: i where none before
    // has them. Asked for every i, from 0 up.
    [[nodiscard]] std::uint32_t first_like(std::uint32_t i);

private:
    const std::vector<IndexEntry>& entries_;
    std::vector<std::uint32_t> slots_;  // 1 + an entry, 0 for none; a power of two of them
};

}  // namespace tavlon::engine
