// The sorted index as the .ind that LaTeX reads, laid out by the style's
// output settings as upmendex lays it out.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "sorted_index.h"
#include "stop_check.h"
#include "style.h"

namespace tavlon::engine {

// The .ind written as the sorted index comes (see sort_index_into): the
// preamble, setpage_prefix start_page setpage_suffix where start_page is
// given (-p) before the first group, the groups with their headings, and
// at finish the postamble. expected: room to lay out first.
class IndexText final : public SortedItems {
public:
    IndexText(const Style& style, std::string_view start_page, std::size_t expected);
    ~IndexText() override;

    void group(GroupKind kind, const std::string& letter) override;
    void item(int depth, std::string_view text, const std::vector<PagePiece>& pages) override;
    [[nodiscard]] std::string finish();

private:
    class Writer;
    const Style& style_;
    std::string_view start_page_;
    std::string text_;
    std::unique_ptr<Writer> writer_;
    bool started_ = false;
};

// The whole .ind: the preamble, setpage_prefix start_page setpage_suffix
// where start_page is given (-p), the groups with their headings, and the
// postamble. An index without items is the preamble and postamble alone.
// Given up when stopped says so, the text is cut short.
[[nodiscard]] std::string write_index(const SortedIndex& index, const Style& style, std::string_view start_page = {},
                                      StopCheck stopped = nullptr);

// The lines of text as makeindex counts those it wrote: its newlines.
[[nodiscard]] std::size_t count_lines(std::string_view text);

}  // namespace tavlon::engine
