// Checking an .idx entry's page as makeindex does before it takes it, and
// reading which of its parts are letters.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "style.h"

namespace tavlon::engine {

constexpr std::size_t MAX_PAGE_PARTS = 10;

// The parts of a page that are letters though they could be roman numbers
// (c, D, a lone I): bit i for part i.
using LetterParts = std::uint16_t;

// Reads pages in input order, as makeindex does: a part that is a lone
// roman digit (c, D, I) is what page_precedence allows where it allows one
// kind; otherwise what the same part of the page before was, where that
// was a roman number or a letter of its case (c after b, V after IV); else
// a roman number if it is i, a letter if not (c-1 before d-IX and i-iii).
class PageReader {
public:
    explicit PageReader(const Style& style) : style_(style) {}

    // Why makeindex refuses page, or empty where it takes it: each part
    // between compositors must be arabic, roman or a letter, of a kind the
    // style's page_precedence names.
    [[nodiscard]] std::string read(std::string_view page, LetterParts& letters);

    // The page last read is the one the next is read after: its line was taken.
    void accept() { before_ = read_; }

private:
    const Style& style_;
    // The kinds of the parts, as page_precedence names them, of the page
    // the next is read after, and of the page last read.
    std::array<char, MAX_PAGE_PARTS> before_{};
    std::array<char, MAX_PAGE_PARTS> read_{};
    std::vector<std::string_view> parts_;
};

}  // namespace tavlon::engine
