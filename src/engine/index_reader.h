// Reading an .idx into index entries under a style, accepting and
// rejecting the same lines as makeindex.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "index_page.h"
#include "stop_check.h"
#include "style.h"

namespace tavlon::engine {

// One level of an entry: the key it sorts by and, after the actual
// character, the text shown instead of the key; and, where babel's
// shorthands made the one shown (the text, else the key) another, the form
// as written. All are views into the storage of the reading it comes from,
// within a line's reach of the key, so that a level is held in 16 bytes:
// an index holds hundreds of thousands.
class EntryLevel {
public:
    EntryLevel() = default;
    // text empty for none. written_before: the four bytes before the one
    // shown hold where its form as written lies, as an offset from it and
    // a size, 16 bits each in this machine's order.
    EntryLevel(std::string_view key, std::string_view text, bool written_before = false)
        : key_(key.data()), key_size_(static_cast<std::uint16_t>(key.size())),
          text_offset_(text.empty() ? std::int16_t{0} : static_cast<std::int16_t>(text.data() - key.data())),
          text_size_(static_cast<std::uint16_t>(text.size()))
    {
        (text.empty() ? key_size_ : text_size_) |= written_before ? WRITTEN_BEFORE : std::uint16_t{0};
    }

    [[nodiscard]] std::string_view key() const { return {key_, std::size_t{key_size_} & SIZE}; }
    [[nodiscard]] std::string_view text() const { return {key_ + text_offset_, std::size_t{text_size_} & SIZE}; }
    [[nodiscard]] bool has_text() const { return (text_size_ & SIZE) != 0; }
    // As written, where babel's shorthands made the text shown another; else empty.
    [[nodiscard]] std::string_view shown() const
    {
        const std::string_view field = has_text() ? text() : key();
        if (((has_text() ? text_size_ : key_size_) & WRITTEN_BEFORE) == 0) {
            return {};
        }
        std::int16_t offset = 0;
        std::uint16_t size = 0;
        std::memcpy(&offset, field.data() - 4, sizeof offset);
        std::memcpy(&size, field.data() - 2, sizeof size);
        return {field.data() + offset, size};
    }

private:
    static constexpr std::uint16_t SIZE = 0x7FFF;  // a line's fields are shorter
    static constexpr std::uint16_t WRITTEN_BEFORE = 0x8000;

    const char* key_ = nullptr;
    std::uint16_t key_size_ = 0;
    std::int16_t text_offset_ = 0;
    std::uint16_t text_size_ = 0;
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

enum class RangeMark : std::uint8_t { none, open, close };

// An accepted line, its texts views into its reading's storage; held in 40
// bytes, with the sizes a line's limits allow: the encap lies after the page,
// within the line's reach of it.
struct IndexEntry {
    const EntryLevel* first_level = nullptr;
    const char* page_start = nullptr;
    const char* file_name = nullptr;  // ended by a zero
    std::uint32_t line = 0;           // the last one counted past four billion lines
    std::uint16_t encap_offset = 0;   // from the page's start
    std::uint16_t encap_size = 0;     // the command around the page; 0 for none
    std::uint8_t level_count = 0;
    std::uint8_t page_size = 0;
    RangeMark range = RangeMark::none;
    LetterParts letters = 0;  // its page's parts that are letters where they could be roman numbers

    [[nodiscard]] EntryLevels levels() const { return {first_level, level_count}; }
    [[nodiscard]] std::string_view page() const { return {page_start, page_size}; }
    [[nodiscard]] std::string_view encap() const { return {page_start + encap_offset, encap_size}; }
    [[nodiscard]] std::string_view file() const { return file_name; }
    // encap, stored after the page.
    void set_encap(std::string_view encap)
    {
        encap_offset = encap.empty() ? std::uint16_t{0} : static_cast<std::uint16_t>(encap.data() - page_start);
        encap_size = static_cast<std::uint16_t>(encap.size());
    }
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
