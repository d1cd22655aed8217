/*
 * Finds, for each entry, the first earlier entry with the same levels, using an open-addressing
 * hash table with linear probing over entry indices. first_like both looks i up and, where no
 * match is found, stores i. The table therefore holds only the first entry of each kind, and calls
 * must come in order from 0.
 */
#include "same_entries.h"

#include <functional>
#include <string_view>

namespace tavlon::engine {

namespace {

bool same_levels(const IndexEntry& a, const IndexEntry& b)
{
    if (a.level_count != b.level_count) {
        return false;
    }
    for (std::size_t i = 0; i < a.level_count; ++i) {
        const EntryLevel& x = a.levels()[i];
        const EntryLevel& y = b.levels()[i];
        if (x.key() != y.key() || x.has_text() != y.has_text() || x.text() != y.text()) {
            return false;
        }
    }
    return true;
}

std::size_t hash_of(const IndexEntry& entry)
{
    const std::hash<std::string_view> hash;
    std::size_t value = entry.level_count;
    for (const EntryLevel& level : entry.levels()) {
        // has_text is not hashed, so same_levels also compares it. Two entries that differ only
        // there share a hash and probe on past each other.
        value = (value * 31 + hash(level.key())) * 31 + hash(level.text());
    }
    return value;
}

}  // namespace

SameEntries::SameEntries(const std::vector<IndexEntry>& entries) : entries_(entries)
{
    std::size_t slots = 16;
    // The table is at least one and a half times the entry count, a power of two from 16. For
    // example, 100 entries need 150 slots, giving 256. The load stays at most two thirds, so the
    // probe loop in first_like always reaches an empty slot.
    while (slots < entries.size() + entries.size() / 2) {
        slots *= 2;
    }
    slots_.assign(slots, 0);
}

std::uint32_t SameEntries::first_like(std::uint32_t i)
{
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t slot = hash_of(entries_[i]) & mask;; slot = (slot + 1) & mask) {
        if (slots_[slot] == 0) {
            // The table stores i + 1 so that 0 can mean an empty slot; entry 0 is stored as 1.
            slots_[slot] = i + 1;
            return i;
        }
        if (same_levels(entries_[slots_[slot] - 1], entries_[i])) {
            return slots_[slot] - 1;
        }
    }
}

}  // namespace tavlon::engine
