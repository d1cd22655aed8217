// One index item's page list, as makeindex builds it from the item's page
// references: sorted, duplicates merged, runs of pages made ranges.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "index_reader.h"
#include "style.h"

namespace tavlon::engine {

// Views into the entry it comes from, as are the pieces made of it.
struct PageRef {
    std::string_view page;
    LetterParts letters = 0;  // as PageReader read them
    std::string_view encap;  // empty for none
    RangeMark range = RangeMark::none;
    std::string_view file;
    std::size_t line = 0;
};

// pair: two pages in a row, written apart (first, last) unless suffix_2p
// names them; range: a run, marked or of three pages and more.
enum class PieceForm { page, pair, range };

// What one encap is written around: a page, or the run from first to last
// that spans pages pages.
struct PagePiece {
    PieceForm form = PieceForm::page;
    std::string_view first;
    std::string_view last;
    std::size_t pages = 1;
    std::string_view encap;
};

// What makeindex warns of and goes on: ranges that do not match, encaps
// that conflict.
struct PageWarning {
    std::string file;
    std::size_t line = 0;
    std::string why;
};

struct PageListOptions {
    // makeindex -r: runs of pages stay single pages unless marked a range.
    bool no_implicit_ranges = false;
};

struct PageList {
    std::vector<PagePiece> pieces;  // in the order they are written
    std::vector<PageWarning> warnings;
};

// refs in input order; each page is one PageReader accepts. Where one page
// has range marks among references under several encaps, makeindex's own
// unstable sort orders them, and its warnings may name another repeat's
// line; here such references keep input order.
[[nodiscard]] PageList build_page_list(const std::vector<PageRef>& refs, const Style& style,
                                       PageListOptions options = {});

// The same for one item after another, with buffers kept between them: an
// index has hundreds of thousands of items.
class PageListMaker {
public:
    explicit PageListMaker(const Style& style, PageListOptions options = {});
    PageListMaker(const PageListMaker&) = delete;
    PageListMaker& operator=(const PageListMaker&) = delete;
    ~PageListMaker();

    // As build_page_list; the list holds until the next call.
    [[nodiscard]] PageList& build(const std::vector<PageRef>& refs);

private:
    struct Buffers;
    const Style& style_;
    PageListOptions options_;
    std::unique_ptr<Buffers> buffers_;
};

// One piece as written: the run with delim_r or a suffix, inside its encap.
[[nodiscard]] std::string render_piece(const PagePiece& piece, const Style& style);

// The pieces joined by delim_n.
[[nodiscard]] std::string render_page_list(const std::vector<PagePiece>& pieces, const Style& style);

}  // namespace tavlon::engine
