// The sorted index as the .ind that LaTeX reads, laid out by the style's
// output settings as upmendex lays it out.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "sorted_index.h"
#include "stop_check.h"
#include "style.h"

namespace tavlon::engine {

// The whole .ind: the preamble, setpage_prefix start_page setpage_suffix
// where start_page is given (-p), the groups with their headings, and the
// postamble. An index without items is the preamble and postamble alone.
// Given up when stopped says so, the text is cut short.
[[nodiscard]] std::string write_index(const SortedIndex& index, const Style& style, std::string_view start_page = {},
                                      StopCheck stopped = nullptr);

// The lines of text as makeindex counts those it wrote: its newlines.
[[nodiscard]] std::size_t count_lines(std::string_view text);

}  // namespace tavlon::engine
