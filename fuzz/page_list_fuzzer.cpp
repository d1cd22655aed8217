// Fuzz target: an item's page references made into its page list. The first
// byte picks the style (suffixes or not, another precedence and compositor)
// and -r; then two bytes a reference: the first's low two bits its range
// mark, the next two its encap, the high four the kind of page, the second
// its number. Pages the reader would refuse are left out, as it leaves them.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/index_page.h"
#include "engine/page_list.h"
#include "engine/style.h"

namespace {

using tavlon::engine::PageRef;
using tavlon::engine::RangeMark;

[[noreturn]] void finding(const char* what)
{
    std::fprintf(stderr, "page_list_fuzzer: %s\n", what);
    std::abort();
}

std::string roman(unsigned value, bool capital)
{
    static const char* const UNITS[] = {"", "i", "ii", "iii", "iv", "v", "vi", "vii", "viii", "ix"};
    static const char* const TENS[] = {"", "x", "xx", "xxx", "xl", "l", "lx", "lxx", "lxxx", "xc"};
    std::string text = value >= 100 ? "c" : "";
    text += TENS[value / 10 % 10];
    text += UNITS[value % 10];
    if (capital) {
        for (char& c : text) {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return text;
}

std::string page_of(unsigned kind, unsigned value, const std::string& compositor)
{
    const unsigned small = value % 40 + 1;  // near pages, so that runs form
    switch (kind % 8) {
    case 0:
    case 1:
        return std::to_string(small);
    case 2:
        return roman(small, false);
    case 3:
        return roman(small, true);
    case 4:
        return std::string(1, static_cast<char>('a' + value % 26));
    case 5:
        return std::string(1, static_cast<char>('A' + value % 26));
    case 6:
        return std::to_string(value % 4 + 1) + compositor + std::to_string(value / 4 % 12 + 1);
    default:
        return std::to_string(value);  // far pages, 0 among them
    }
}

const char* const ENCAPS[] = {"", "textbf", "textit", "see{x}"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    const unsigned choice = data[0];
    tavlon::engine::Style style;
    if ((choice & 1U) != 0) {
        style.suffix_2p = "f.";
        style.suffix_3p = (choice & 2U) != 0 ? "ff." : "";
        style.suffix_mp = "sqq.";
    }
    if ((choice & 4U) != 0) {
        style.page_precedence = "AnrRa";
        style.page_compositor = "::";
    }
    tavlon::engine::PageListOptions options;
    options.no_implicit_ranges = (choice & 8U) != 0;

    std::vector<PageRef> refs;
    std::set<std::string, std::less<>> pages;  // and what the references view
    tavlon::engine::PageReader reader(style);
    for (std::size_t at = 1; at + 1 < size; at += 2) {
        const std::string page = page_of(data[at] >> 4U, data[at + 1], style.page_compositor);
        PageRef ref;
        if (!reader.read(page, ref.letters).empty()) {
            continue;
        }
        reader.accept();
        ref.page = *pages.insert(page).first;
        const unsigned mark = data[at] & 3U;
        ref.range = mark == 1 ? RangeMark::open : mark == 2 ? RangeMark::close : RangeMark::none;
        ref.encap = ENCAPS[data[at] >> 2U & 3U];
        ref.file = "fuzz.idx";
        ref.line = refs.size() + 1;
        refs.push_back(ref);
    }

    const tavlon::engine::PageList list = tavlon::engine::build_page_list(refs, style, options);
    if (refs.empty() != list.pieces.empty()) {
        finding("pages lost, or a list made of none");
    }
    for (const tavlon::engine::PagePiece& piece : list.pieces) {
        if (piece.pages < 1) {
            finding("a piece of no pages");
        }
        if ((piece.form == tavlon::engine::PieceForm::page) != (piece.pages == 1)) {
            finding("a single page spanning several, or a run of one");
        }
        if (pages.count(piece.first) == 0 || (piece.form != tavlon::engine::PieceForm::page && pages.count(piece.last) == 0)) {
            finding("a piece that begins or ends on a page no reference names");
        }
        if (tavlon::engine::render_piece(piece, style).empty()) {
            finding("a piece written as nothing");
        }
    }
    for (const tavlon::engine::PageWarning& warning : list.warnings) {
        if (warning.line < 1 || warning.line > refs.size() || warning.why.empty()) {
            finding("a warning about no reference, or without a reason");
        }
    }
    (void)tavlon::engine::render_page_list(list.pieces, style);
    return 0;
}
