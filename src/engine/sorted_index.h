// The index in the order it is written: what the sorter hands the writer.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "page_list.h"

namespace tavlon::engine {

// What a group's heading names: a letter, the symbols (with the numbers,
// unless symbol_flag 2 puts them apart: symhead_*), or the numbers alone
// (numhead_*).
enum class GroupKind { symbols, numbers, letters };

struct IndexItem {
    int depth = 0;                  // 0 \item, 1 \subitem, 2 \subsubitem
    std::string_view text;          // as shown: the actual text, else the key
    std::vector<PagePiece> pages;   // none for an item that only holds others
};

// Items that share a heading; group_skip goes between groups.
struct IndexGroup {
    GroupKind kind = GroupKind::letters;
    std::string letter;  // UTF-8, for letters: the heading as written
    std::vector<IndexItem> items;
};

// Receives the sorted index in the order it is written, a group's heading
// and then its items, so that a large index need not be held whole.
class SortedItems {
public:
    SortedItems() = default;
    SortedItems(const SortedItems&) = delete;
    SortedItems& operator=(const SortedItems&) = delete;
    virtual ~SortedItems() = default;

    virtual void group(GroupKind kind, const std::string& letter) = 0;
    // text views the entries' storage; pages serve this call only.
    virtual void item(int depth, std::string_view text, const std::vector<PagePiece>& pages) = 0;
};

struct SortedIndex {
    std::vector<IndexGroup> groups;
    std::vector<PageWarning> warnings;  // from the page lists, in input order
    bool stopped = false;               // given up: nothing else holds
};

}  // namespace tavlon::engine
