// Every setting of a makeindex style file, and of upmendex's ICU ones, with
// makeindex's defaults; read_style lays a style file's settings over them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tavlon::engine {

struct Style {
    // How the .idx is read.
    std::string keyword = "\\indexentry";
    char arg_open = '{';
    char arg_close = '}';
    char range_open = '(';
    char range_close = ')';
    char level = '!';
    char actual = '@';
    char encap = '|';
    char quote = '"';
    char escape = '\\';
    std::string page_compositor = "-";

    // How the .ind is written.
    std::string preamble = "\\begin{theindex}\n";
    std::string postamble = "\n\n\\end{theindex}\n";
    std::string setpage_prefix = "\n  \\setcounter{page}{";
    std::string setpage_suffix = "}\n";
    std::string group_skip = "\n\n  \\indexspace\n";
    int headings_flag = 0;
    std::string heading_prefix;
    std::string heading_suffix;
    std::string symhead_positive = "Symbols";
    std::string symhead_negative = "symbols";
    std::string numhead_positive = "Numbers";
    std::string numhead_negative = "numbers";
    std::string symbol;   // upmendex's heading of the symbols, before symhead_*
    int symbol_flag = 1;  // upmendex's: 0 symbols unheaded, 1 numbers among them, 2 numbers apart
    std::string item_0 = "\n  \\item ";
    std::string item_1 = "\n    \\subitem ";
    std::string item_2 = "\n      \\subsubitem ";
    std::string item_01 = "\n    \\subitem ";
    std::string item_x1 = "\n    \\subitem ";
    std::string item_12 = "\n      \\subsubitem ";
    std::string item_x2 = "\n      \\subsubitem ";
    std::string delim_0 = ", ";
    std::string delim_1 = ", ";
    std::string delim_2 = ", ";
    std::string delim_n = ", ";
    std::string delim_r = "--";
    std::string delim_t;
    std::string encap_prefix = "\\";
    std::string encap_infix = "{";
    std::string encap_suffix = "}";
    int line_max = 72;
    std::string indent_space = "\t\t";
    int indent_length = 16;
    std::string suffix_2p;
    std::string suffix_3p;
    std::string suffix_mp;
    std::string page_precedence = "rnaRA";

    // upmendex's sorting settings; empty leaves the choice to the sorter.
    std::string icu_locale;
    std::string icu_rules;
    std::string icu_attributes;
    std::string character_order;
};

// A setting that was not applied, as makeindex warns of it and goes on.
struct StyleProblem {
    std::size_t line;
    std::string why;
};

struct StyleResult {
    std::vector<StyleProblem> problems;
    std::size_t applied = 0;

    [[nodiscard]] bool ok() const { return problems.empty(); }
};

// Applies one style file's settings to style, in order, the last winning;
// a setting in error is left out and the rest still apply.
[[nodiscard]] StyleResult read_style(std::string_view text, Style& style);

}  // namespace tavlon::engine
