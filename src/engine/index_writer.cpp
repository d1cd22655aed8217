#include "index_writer.h"

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string_view>
#include <vector>

#include "collation.h"
#include "icu_api.h"

namespace tavlon::engine {

namespace {

// A heading's letter in the case that headings_flag asks for, a code point
// at a time as upmendex does it (ǆ heads as Ǆ).
std::string cased(std::string_view letter, bool upper)
{
    const icu::Api* api = icu::load().api;
    if (api == nullptr) {
        return std::string(letter);
    }
    std::string text;
    while (!letter.empty()) {
        const auto [c, size] = first_code_point(letter);
        const int32_t code = static_cast<int32_t>(c);
        append_utf8(static_cast<char32_t>(upper ? api->u_toupper(code) : api->u_tolower(code)), text);
        letter.remove_prefix(size);
    }
    return text;
}

}  // namespace

// Appends the items of one index, breaking long page lists as upmendex
// does: a page goes on a new line, after indent_space, where it and the
// delim_n after it would pass line_max. The count starts on the item's
// line, but not before the items that lead to it without pages of their
// own (a heading or an earlier item's pages on that line do not count);
// after a break it is indent_length, whatever indent_space holds.
class IndexText::Writer {
public:
    Writer(const Style& style, std::string& out)
        : style_(style), out_(out), limit_(static_cast<std::size_t>(std::max(style.line_max, 0))),
          indent_(static_cast<std::size_t>(std::max(style.indent_length, 0)))
    {
    }

    void heading(GroupKind kind, std::string_view letter)
    {
        if (style_.headings_flag == 0 || (kind != GroupKind::letters && style_.symbol_flag == 0)) {
            return;
        }
        const bool upper = style_.headings_flag > 0;
        out_ += style_.heading_prefix;
        switch (kind) {
        case GroupKind::symbols:
            out_ += !style_.symbol.empty() ? style_.symbol
                    : upper                ? style_.symhead_positive
                                           : style_.symhead_negative;
            break;
        case GroupKind::numbers: out_ += upper ? style_.numhead_positive : style_.numhead_negative; break;
        case GroupKind::letters: out_ += cased(letter, upper); break;
        }
        out_ += style_.heading_suffix;
    }

    void item(int depth, std::string_view text, const std::vector<PagePiece>& pages)
    {
        if (previous_depth_ < 0 || previous_had_pages_) {
            start_ = out_.size();
        }
        out_ += opening(depth);
        out_ += text;
        previous_depth_ = depth;
        previous_had_pages_ = !pages.empty();
        if (pages.empty()) {
            return;
        }
        out_ += delimiter(depth);
        const std::size_t newline = std::string_view(out_).substr(start_).rfind('\n');
        column_ = out_.size() - (newline == std::string_view::npos ? start_ : start_ + newline + 1);
        write_pages(pages);
        out_ += style_.delim_t;
    }

    // A group's first item follows no other.
    void start_group() { previous_depth_ = -1; }

private:
    // makeindex's choice: item_01 or item_x1 (item_12, item_x2) for a
    // subitem right under its parent, as the parent has pages or none.
    [[nodiscard]] const std::string& opening(int depth) const
    {
        const bool under_parent = previous_depth_ >= 0 && previous_depth_ + 1 == depth;
        const bool parent_pages = under_parent && previous_had_pages_;
        switch (depth) {
        case 0: return style_.item_0;
        case 1: return !under_parent ? style_.item_1 : parent_pages ? style_.item_01 : style_.item_x1;
        default: return !under_parent ? style_.item_2 : parent_pages ? style_.item_12 : style_.item_x2;
        }
    }

    [[nodiscard]] const std::string& delimiter(int depth) const
    {
        return depth == 0 ? style_.delim_0 : depth == 1 ? style_.delim_1 : style_.delim_2;
    }

    // upmendex wraps two pages in a row as two pages, each in its encap.
    void write_pages(const std::vector<PagePiece>& pieces)
    {
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            const PagePiece& piece = pieces[i];
            const bool last = i + 1 == pieces.size();
            if (piece.form == PieceForm::page) {
                write_page(piece.first, piece.encap, last);
            } else if (piece.form == PieceForm::pair && style_.suffix_2p.empty()) {
                write_page(piece.first, piece.encap, false);
                write_page(piece.last, piece.encap, last);
            } else {
                write_run(piece, last);
            }
        }
    }

    // A page is measured with the delim_n that follows it.
    void write_page(std::string_view page, std::string_view encap, bool last)
    {
        const std::size_t framing = encap.empty() ? 0
                                                  : style_.encap_prefix.size() + encap.size() +
                                                        style_.encap_infix.size() + style_.encap_suffix.size();
        const std::size_t delim = last ? 0 : style_.delim_n.size();
        break_before(framing + page.size() + delim);
        if (encap.empty()) {
            out_ += page;
        } else {
            out_ += style_.encap_prefix;
            out_ += encap;
            out_ += style_.encap_infix;
            out_ += page;
            out_ += style_.encap_suffix;
        }
        if (!last) {
            out_ += style_.delim_n;
        }
        column_ += framing + page.size() + delim;
    }

    // A run is measured without the delim_n that follows it.
    void write_run(const PagePiece& piece, bool last)
    {
        const std::string text = render_piece(piece, style_);
        break_before(text.size());
        out_ += text;
        column_ += text.size();
        if (!last) {
            out_ += style_.delim_n;
            column_ += style_.delim_n.size();
        }
    }

    void break_before(std::size_t length)
    {
        if (column_ + length > limit_) {
            out_ += '\n';
            out_ += style_.indent_space;
            column_ = indent_;
        }
    }

    const Style& style_;
    std::string& out_;
    std::size_t limit_;
    std::size_t indent_;
    std::size_t start_ = 0;  // where the items that lead to this one began
    std::size_t column_ = 0;
    int previous_depth_ = -1;  // none before in the group
    bool previous_had_pages_ = false;
};

namespace {

std::size_t longest(std::initializer_list<std::string_view> texts)
{
    std::size_t size = 0;
    for (const std::string_view text : texts) {
        size = std::max(size, text.size());
    }
    return size;
}

// At least the size of index written, so that the text is laid out once:
// every page may break its line and be written in its encap.
std::size_t written_bound(const SortedIndex& index, const Style& style, std::string_view start_page)
{
    constexpr std::size_t MAX_UTF8 = 4;  // a heading letter's code point in another case may be longer
    const std::size_t heading = style.group_skip.size() + style.heading_prefix.size() + style.heading_suffix.size() +
                                longest({style.symhead_positive, style.symhead_negative});
    const std::size_t item = longest({style.item_0, style.item_1, style.item_2, style.item_01, style.item_x1,
                                      style.item_12, style.item_x2}) +
                             longest({style.delim_0, style.delim_1, style.delim_2}) + style.delim_t.size();
    const std::size_t page = 1 + style.indent_space.size() + style.encap_prefix.size() + style.encap_infix.size() +
                             style.encap_suffix.size() + style.delim_n.size();
    const std::size_t run = longest({style.delim_n, style.delim_r, style.suffix_2p, style.suffix_3p, style.suffix_mp});
    std::size_t size = style.preamble.size() + style.postamble.size() + style.setpage_prefix.size() +
                       start_page.size() + style.setpage_suffix.size();
    for (const IndexGroup& group : index.groups) {
        size += heading + group.letter.size() * MAX_UTF8;
        for (const IndexItem& entry : group.items) {
            size += item + entry.text.size();
            for (const PagePiece& piece : entry.pages) {
                size += 2 * (page + piece.encap.size()) + piece.first.size() + piece.last.size() + run;
            }
        }
    }
    return size;
}

}  // namespace

IndexText::IndexText(const Style& style, std::string_view start_page, std::size_t expected)
    : style_(style), start_page_(start_page), writer_(std::make_unique<Writer>(style, text_))
{
    text_.reserve(expected);
    text_ += style.preamble;
}

IndexText::~IndexText() = default;

void IndexText::group(GroupKind kind, const std::string& letter)
{
    if (!started_) {
        if (!start_page_.empty()) {
            text_ += style_.setpage_prefix;
            text_ += start_page_;
            text_ += style_.setpage_suffix;
        }
        started_ = true;
    } else {
        text_ += style_.group_skip;
    }
    writer_->start_group();
    writer_->heading(kind, letter);
}

void IndexText::item(int depth, std::string_view text, const std::vector<PagePiece>& pages)
{
    writer_->item(depth, text, pages);
}

std::string IndexText::finish()
{
    text_ += style_.postamble;
    return std::move(text_);
}

std::string write_index(const SortedIndex& index, const Style& style, std::string_view start_page, StopCheck stopped)
{
    IndexText text(style, start_page, written_bound(index, style, start_page));
    std::size_t written = 0;
    for (const IndexGroup& group : index.groups) {
        if (group.items.empty()) {
            continue;
        }
        text.group(group.kind, group.letter);
        for (const IndexItem& item : group.items) {
            if (stop_at(stopped, written++)) {
                return text.finish();
            }
            text.item(item.depth, item.text, item.pages);
        }
    }
    return text.finish();
}

std::size_t count_lines(std::string_view text)
{
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

}  // namespace tavlon::engine
