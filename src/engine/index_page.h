// Checking an .idx entry's page as makeindex does before it takes it.
#pragma once

#include <string>
#include <string_view>

#include "engine/style.h"

namespace tavlon::engine {

// Why makeindex refuses page, or empty where it takes it: each part
// between compositors must be arabic, roman or a letter, of a kind the
// style's page_precedence names.
[[nodiscard]] std::string page_fault(std::string_view page, const Style& style);

}  // namespace tavlon::engine
