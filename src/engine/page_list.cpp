#include "page_list.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

namespace tavlon::engine {

namespace {

struct PagePart {
    std::size_t rank = 0;  // the kind's place in page_precedence
    std::int64_t value = 0;

    bool operator==(const PagePart& other) const { return rank == other.rank && value == other.value; }
    bool operator<(const PagePart& other) const
    {
        return rank != other.rank ? rank < other.rank : value < other.value;
    }
};

// A page's parts in order; most pages have one or two, kept in place.
class PageKey {
public:
    void push_back(PagePart part)
    {
        if (size_ < NEAR) {
            near_[size_] = part;
        } else {
            if (size_ == NEAR) {
                far_.assign(near_.begin(), near_.end());
            }
            far_.push_back(part);
        }
        ++size_;
    }

    [[nodiscard]] const PagePart* begin() const { return size_ <= NEAR ? near_.data() : far_.data(); }
    [[nodiscard]] const PagePart* end() const { return begin() + size_; }
    [[nodiscard]] std::size_t size() const { return size_; }
    [[nodiscard]] const PagePart& back() const { return *(end() - 1); }

    bool operator==(const PageKey& other) const { return std::equal(begin(), end(), other.begin(), other.end()); }
    bool operator<(const PageKey& other) const
    {
        return std::lexicographical_compare(begin(), end(), other.begin(), other.end());
    }

private:
    static constexpr std::size_t NEAR = 2;
    std::array<PagePart, NEAR> near_{};
    std::vector<PagePart> far_;  // all of them, where there are more
    std::size_t size_ = 0;
};

// std::stable_sort, which takes a buffer even for a single element.
template <typename Iterator, typename Less>
void stable_sort_few(Iterator first, Iterator last, Less less)
{
    if (last - first > 1) {
        std::stable_sort(first, last, less);
    }
}

std::int64_t roman_digit(char c)
{
    switch (c | 0x20) {
    case 'i': return 1;
    case 'v': return 5;
    case 'x': return 10;
    case 'l': return 50;
    case 'c': return 100;
    case 'd': return 500;
    case 'm': return 1000;
    default: return 0;
    }
}

std::int64_t roman_value(std::string_view part)
{
    std::int64_t total = 0;
    for (std::size_t at = 0; at < part.size(); ++at) {
        const std::int64_t digit = roman_digit(part[at]);
        const bool smaller = at + 1 < part.size() && digit < roman_digit(part[at + 1]);
        total += smaller ? -digit : digit;
    }
    return total;
}

std::int64_t arabic_value(std::string_view part)
{
    constexpr std::int64_t CAP = std::int64_t{1} << 40;  // keeps absurd pages from overflowing
    std::int64_t total = 0;
    for (const char c : part) {
        total = std::min(CAP, total * 10 + (c - '0'));
    }
    return total;
}

// A part's kind by its first character and whether the reader read it as
// a letter.
PagePart part_key(std::string_view part, bool letter, const Style& style)
{
    if (part.empty()) {
        return {style.page_precedence.size(), 0};
    }
    const char first = part[0];
    const bool digit = first >= '0' && first <= '9';
    const bool roman = roman_digit(first) != 0 && !letter;
    const bool upper = first >= 'A' && first <= 'Z';
    const char kind = digit ? 'n' : roman ? (upper ? 'R' : 'r') : (upper ? 'A' : 'a');
    const std::size_t rank = std::min(style.page_precedence.find(kind), style.page_precedence.size());
    const std::int64_t value = digit ? arabic_value(part) : roman ? roman_value(part) : std::int64_t{first};
    return {rank, value};
}

PageKey page_key(std::string_view page, LetterParts letters, const Style& style)
{
    PageKey key;
    const std::string_view compositor = style.page_compositor;
    std::size_t start = 0;
    const auto letter = [&key, letters] { return key.size() < MAX_PAGE_PARTS && (letters >> key.size() & 1U) != 0; };
    for (std::size_t at = compositor.empty() ? std::string_view::npos : page.find(compositor);
         at != std::string_view::npos; at = page.find(compositor, start)) {
        key.push_back(part_key(page.substr(start, at - start), letter(), style));
        start = at + compositor.size();
    }
    key.push_back(part_key(page.substr(start), letter(), style));
    return key;
}

// b follows a: the same but for a last part one higher of the same kind.
bool follows(const PageKey& a, const PageKey& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end() - 1, b.begin()) &&
           a.back().rank == b.back().rank && a.back().value + 1 == b.back().value;
}

// Why a range from a to b cannot be one, or null.
const char* range_fault(const PageKey& a, const PageKey& b)
{
    const bool same_kinds =
        a.size() == b.size() &&
        std::equal(a.begin(), a.end(), b.begin(), [](const PagePart& x, const PagePart& y) { return x.rank == y.rank; });
    if (!same_kinds) {
        return "Illegal range formation: starting & ending pages are of different types.";
    }
    if (!std::equal(a.begin(), a.end() - 1, b.begin())) {
        return "Illegal range formation: starting & ending pages cross chap/sec breaks.";
    }
    return nullptr;
}

struct Ref {
    const PageRef* ref;
    PageKey key;
};

bool plain_page(const Ref& ref) { return ref.ref->range == RangeMark::none; }

// A page referenced again with the same encap, and no range mark, is the
// reference before it, even past range marks: makeindex writes the first
// one's page. Which line its warnings then name follows its own sort,
// which is not stable; the first one's is named here.
void without_repeats(const std::vector<Ref>& sorted, std::vector<Ref>& kept)
{
    kept.clear();
    std::size_t page_start = 0;
    for (const Ref& ref : sorted) {
        if (kept.empty() || !(kept[page_start].key == ref.key)) {
            page_start = kept.size();
        }
        const auto same = [&ref](const Ref& other) { return plain_page(other) && other.ref->encap == ref.ref->encap; };
        const auto from = kept.begin() + static_cast<std::ptrdiff_t>(page_start);
        if (!plain_page(ref) || std::find_if(from, kept.end(), same) == kept.end()) {
            kept.push_back(ref);
        }
    }
}

// Page order, then input order; among references to one page that are not
// range marks and follow each other, encap order (the plain one first).
// makeindex does not reorder a page's references across a range mark.
void sorted_refs(const std::vector<PageRef>& refs, const Style& style, std::vector<Ref>& sorted,
                 std::vector<Ref>& kept)
{
    sorted.clear();
    for (const PageRef& ref : refs) {
        sorted.push_back({&ref, page_key(ref.page, ref.letters, style)});
    }
    stable_sort_few(sorted.begin(), sorted.end(), [](const Ref& a, const Ref& b) { return a.key < b.key; });
    for (auto start = sorted.begin(); start != sorted.end();) {
        auto end = start + 1;
        while (end != sorted.end() && plain_page(*start) && plain_page(*end) && end->key == start->key) {
            ++end;
        }
        stable_sort_few(start, end, [](const Ref& a, const Ref& b) { return a.ref->encap < b.ref->encap; });
        start = end;
    }
    without_repeats(sorted, kept);
}

struct Run {
    const Ref* first;
    const Ref* last;
    bool marked = false;  // a range took in a page after its open
};

class Builder {
public:
    // Into list, emptied first.
    Builder(PageListOptions options, PageList& list) : options_(options), list_(list)
    {
        list_.pieces.clear();
        list_.warnings.clear();
    }

    void take(const Ref& ref)
    {
        // Checked against the run, not the reference before: a range's close
        // does not lend the page its encap.
        if (open_ == nullptr && run_ && run_->last->key == ref.key && run_->first->ref->encap != ref.ref->encap) {
            warn(*ref.ref, "Conflicting entries: multiple encaps for the same page under same key.");
        }
        switch (ref.ref->range) {
        case RangeMark::open: open_range(ref); break;
        case RangeMark::close: close_range(ref); break;
        case RangeMark::none: take_page(ref); break;
        }
    }

    void finish()
    {
        if (open_ != nullptr) {
            warn(*open_->ref, "Unmatched range opening operator (.");
        }
        flush();
    }

private:
    void warn(const PageRef& ref, std::string why)
    {
        list_.warnings.push_back({std::string(ref.file), ref.line, std::move(why)});
    }

    // Whether ref carries the run on: the same page, or the next one where
    // runs may grow. The run's encap is its first page's: a range's close or
    // the plain pages it took in do not change it.
    [[nodiscard]] bool continues(const Ref& ref, bool may_grow) const
    {
        return run_ && run_->first->ref->encap == ref.ref->encap &&
               (run_->last->key == ref.key || (may_grow && follows(run_->last->key, ref.key)));
    }

    void extend_or_start(const Ref& ref, bool may_grow)
    {
        if (continues(ref, may_grow)) {
            if (!(run_->last->key == ref.key)) {
                run_->last = &ref;
            }
            return;
        }
        flush();
        run_ = Run{&ref, &ref};
    }

    void open_range(const Ref& ref)
    {
        if (open_ != nullptr) {
            warn(*ref.ref, "Extra range opening operator (.");
            return;
        }
        open_ = &ref;
        extend_or_start(ref, !options_.no_implicit_ranges);
    }

    void close_range(const Ref& ref)
    {
        if (open_ == nullptr) {
            warn(*ref.ref, "Unmatched range closing operator ).");
            take_page(ref);
            return;
        }
        const Ref* opened = std::exchange(open_, nullptr);
        if (const char* fault = range_fault(opened->key, ref.key)) {
            warn(*ref.ref, fault);
            take_page(ref);
            return;
        }
        if (!ref.ref->encap.empty() && opened->ref->encap != ref.ref->encap) {
            warn(*ref.ref, "Range closing operator has an inconsistent encapsulator " + std::string(ref.ref->encap) + ".");
        }
        if (run_) {
            run_->last = &ref;
            run_->marked = true;
        }
    }

    void take_page(const Ref& ref)
    {
        if (open_ == nullptr) {
            extend_or_start(ref, !options_.no_implicit_ranges);
            return;
        }
        // Inside the range, which reaches it even if never closed; another
        // encap is also written where it falls, ahead of the range.
        if (run_) {
            run_->last = &ref;
            run_->marked = true;
        }
        if (!ref.ref->encap.empty() && open_->ref->encap != ref.ref->encap) {
            warn(*ref.ref, "Inconsistent page encapsulator " + std::string(ref.ref->encap) + " within range.");
            list_.pieces.push_back({PieceForm::page, ref.ref->page, ref.ref->page, 1, ref.ref->encap});
        }
    }

    // A run of two unmarked pages is a pair, written inside one encap.
    void flush()
    {
        if (!run_) {
            return;
        }
        const Run run = *std::exchange(run_, std::nullopt);
        const bool one = run.first->key == run.last->key;
        const std::int64_t span = run.last->key.back().value - run.first->key.back().value + 1;
        const std::size_t pages = one ? 1 : static_cast<std::size_t>(std::max<std::int64_t>(span, 2));
        const PieceForm form = one ? PieceForm::page : pages == 2 && !run.marked ? PieceForm::pair : PieceForm::range;
        list_.pieces.push_back({form, run.first->ref->page, run.last->ref->page, pages, run.first->ref->encap});
    }

    PageListOptions options_;
    PageList& list_;
    std::optional<Run> run_;
    const Ref* open_ = nullptr;
};

}  // namespace

struct PageListMaker::Buffers {
    std::vector<Ref> sorted;
    std::vector<Ref> kept;
    PageList list;
};

PageListMaker::PageListMaker(const Style& style, PageListOptions options)
    : style_(style), options_(options), buffers_(std::make_unique<Buffers>())
{
}

PageListMaker::~PageListMaker() = default;

PageList& PageListMaker::build(const std::vector<PageRef>& refs)
{
    sorted_refs(refs, style_, buffers_->sorted, buffers_->kept);
    Builder builder(options_, buffers_->list);
    for (const Ref& ref : buffers_->kept) {
        builder.take(ref);
    }
    builder.finish();
    return buffers_->list;
}

PageList build_page_list(const std::vector<PageRef>& refs, const Style& style, PageListOptions options)
{
    PageListMaker maker(style, options);
    return std::move(maker.build(refs));
}

namespace {

void append_run(const PagePiece& piece, const Style& style, std::string& out)
{
    out += piece.first;
    if (piece.pages == 2 && !style.suffix_2p.empty()) {
        out += style.suffix_2p;
    } else if (piece.form == PieceForm::pair) {
        out += style.delim_n;
        out += piece.last;
    } else if (piece.pages == 3 && !style.suffix_3p.empty()) {
        out += style.suffix_3p;
    } else if (piece.pages >= 3 && !style.suffix_mp.empty()) {
        out += style.suffix_mp;
    } else {
        out += style.delim_r;
        out += piece.last;
    }
}

}  // namespace

std::string render_piece(const PagePiece& piece, const Style& style)
{
    std::string text;
    if (!piece.encap.empty()) {
        text += style.encap_prefix;
        text += piece.encap;
        text += style.encap_infix;
    }
    if (piece.form == PieceForm::page) {
        text += piece.first;
    } else {
        append_run(piece, style, text);
    }
    if (!piece.encap.empty()) {
        text += style.encap_suffix;
    }
    return text;
}

std::string render_page_list(const std::vector<PagePiece>& pieces, const Style& style)
{
    std::string text;
    for (const PagePiece& piece : pieces) {
        text += (text.empty() ? "" : style.delim_n) + render_piece(piece, style);
    }
    return text;
}

}  // namespace tavlon::engine
