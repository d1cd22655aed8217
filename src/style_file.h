// Reading a makeindex style file's settings: a word, then its value, a
// quoted string (which may span lines, with backslash escapes), a quoted
// character or a number; % starts a comment.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavlon {

// The preamble and postamble makeindex writes when no style sets them.
inline constexpr char DEFAULT_PREAMBLE[] = "\\begin{theindex}\n";
inline constexpr char DEFAULT_POSTAMBLE[] = "\n\n\\end{theindex}\n";

// The text a style sets for key, escapes undone, the last setting winning
// as in makeindex; nothing where it sets none.
[[nodiscard]] std::optional<std::string> style_setting(std::string_view style, std::string_view key);

}  // namespace tavlon
