// Reading an .idx into index entries under a style, accepting and
// rejecting the same lines as makeindex.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "index_page.h"
#include "stop_check.h"
#include "style.h"

namespace tavlon::engine {

// One level of an entry: the key it sorts by and, after the actual
// character, the text shown instead of the key. An entry's texts are views
// into the storage of the reading it comes from.
struct EntryLevel {
    std::string_view key;
    std::string_view text;
    bool has_text = false;
    std::string_view shown;  // as written, where babel's shorthands make the text shown another; else empty
};

// An entry's levels, one to three, viewed in its reading's levels.
class EntryLevels {
public:
    EntryLevels() = default;
    EntryLevels(const EntryLevel* first, std::size_t size) : first_(first), size_(size) {}

    [[nodiscard]] const EntryLevel* begin() const { return first_; }
    [[nodiscard]] const EntryLevel* end() const { return first_ + size_; }
    [[nodiscard]] std::size_t size() const { return size_; }
    [[nodiscard]] bool empty() const { return size_ == 0; }
    [[nodiscard]] const EntryLevel& operator[](std::size_t i) const { return first_[i]; }

private:
    const EntryLevel* first_ = nullptr;
    std::size_t size_ = 0;
};

enum class RangeMark { none, open, close };

struct IndexEntry {
    EntryLevels levels;
    std::string_view encap;          // the command around the page; empty for none
    RangeMark range = RangeMark::none;
    std::string_view page;
    LetterParts letters = 0;  // its parts that are letters where they could be roman numbers
    std::string_view file;
    std::size_t line = 0;
};

struct RejectedLine {
    std::string file;
    std::size_t line = 0;
    std::string why;
    std::string text;  // the line quoted, cut where long, control bytes shown as ^@

    // "why, in `\indexentry{...}'": the user need not open the index to see which entry it was
    [[nodiscard]] std::string described() const;
    // file:line: why, in `text'
    [[nodiscard]] std::string message() const;
};

struct IndexReading {
    std::vector<IndexEntry> entries;
    std::vector<RejectedLine> rejected;
    // What the entries' views show; their buffers stay put when the reading moves.
    std::vector<char> storage;
    std::vector<EntryLevel> levels;
    bool stopped = false;  // given up part-way: the entries are not all there

    IndexReading() = default;
    IndexReading(IndexReading&&) = default;
    IndexReading& operator=(IndexReading&&) = default;
    // A copy's entries would still view this reading's storage.
    IndexReading(const IndexReading&) = delete;
    IndexReading& operator=(const IndexReading&) = delete;
    ~IndexReading() = default;
};

struct ReadOptions {
    // makeindex -c: blanks around each field go, and runs of them within
    // become one space.
    bool compress_blanks = false;
    StopCheck stopped = nullptr;
    // babel's German shorthands: "u, "s and the like are the letters they
    // make (ü, ß) in the key and the text the entry sorts by, and stay as
    // written in the text shown, where babel makes them those letters.
    bool letter_shorthands = false;
};

// Reads every line of an .idx (UTF-8 or 8-bit bytes) named file; lines
// without an entry (blank ones, and comments that begin with %) are neither
// entries nor rejected. The
// entries view the reading's own storage, not text.
[[nodiscard]] IndexReading read_index(std::string_view text, std::string_view file, const Style& style,
                                      ReadOptions options = {});

}  // namespace tavlon::engine
