#include "makeindex/inputs.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>

#include "convert/backslash_scan.h"
#include "convert/escape_converter.h"
#include "encoding/escaped_characters.h"
#include "engine/utf8.h"
#include "platform/child_process.h"
#include "platform/files.h"
#include "makeindex/index_precheck.h"
#include "platform/stop_requests.h"

namespace tavlon {

namespace {

// Styles are a few kilobytes; more is something else named as one.
constexpr std::size_t STYLE_LIMIT = std::size_t{1} << 20;

bool has_extension(const std::string& path)
{
    const std::string name = name_of(path);
    const std::size_t dot = name.rfind('.');
    return dot != std::string::npos && dot > 0;
}

bool has_latex_files(const std::string& document)
{
    return path_exists(document + ".log") || path_exists(document + ".aux");
}

// Whether the regular file at path holds words, read piece by piece: a log
// that is not the document's may be of any size.
bool file_holds(const std::string& path, const std::string& words)
{
    const OpenResult opened = open_regular_file(path.c_str());
    if (opened.status != OpenStatus::ok) {
        return false;
    }
    FileSource source(opened.fd);
    std::string window;  // the end of the piece before, where words may begin, and this piece
    unsigned char buffer[64 * 1024];
    bool found = false;
    for (ReadResult got = source.read(buffer, sizeof buffer); !found && got.error == 0 && got.count > 0;
         got = source.read(buffer, sizeof buffer)) {
        window.erase(0, window.size() < words.size() ? 0 : window.size() - words.size() + 1);
        window.append(reinterpret_cast<const char*>(buffer), got.count);
        found = window.find(words) != std::string::npos;
    }
    (void)close_file(opened.fd);  // read only: nothing to lose
    return found;
}

// The base of the LaTeX log in index's folder that says it opened index,
// as "\openout4 = `persons.idx'.", or empty.
std::string log_that_wrote(const std::string& index)
{
    const std::string folder = folder_of(index);
    const std::string opened = "= `" + name_of(index) + "'";
    for (const std::string& name : names_in_folder(folder)) {
        // Named as the index is: thesis.log beside persons.idx, not ./thesis.log.
        std::string path = name_of(index) == index ? std::string() : folder + '/';
        path += name;
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".log") == 0 && file_holds(path, opened)) {
            return path.substr(0, path.size() - 4);
        }
    }
    return {};
}

constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";

// Windows editors begin a UTF-8 file with one; TeX's files never do. Takes
// it off the first held bytes of data; what is held after.
std::size_t skip_byte_order_mark(char* data, std::size_t held)
{
    if (std::string_view(data, held).substr(0, BYTE_ORDER_MARK.size()) != BYTE_ORDER_MARK) {
        return held;
    }
    std::memmove(data, data + BYTE_ORDER_MARK.size(), held - BYTE_ORDER_MARK.size());
    return held - BYTE_ORDER_MARK.size();
}

void skip_byte_order_mark(std::string& text)
{
    text.resize(skip_byte_order_mark(text.data(), text.size()));
}

IndexRun read_failure(const std::string& file, int error)
{
    return error == ENOMEM ? run_failure(file, "not enough memory to read it whole") : run_failure_errno(file, error);
}

std::string first_line(const std::string& text)
{
    std::string line = text.substr(0, text.find('\n'));
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return line;
}

bool ends_with(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A name LaTeX sources have, or a line that only a source begins with.
bool is_latex_source(const SourceText& index)
{
    for (const char* extension : {".tex", ".ltx", ".dtx"}) {
        if (ends_with(index.file, extension)) {
            return true;
        }
    }
    for (const char* start : {"\\documentclass", "\\documentstyle"}) {
        if (index.text.rfind(start, 0) == 0 || index.text.find(std::string("\n") + start) != std::string::npos) {
            return true;
        }
    }
    return false;
}

}  // namespace

IndexRun refuse_latex_source(const SourceText& index, const std::string& kept)
{
    if (!is_latex_source(index)) {
        return {};
    }
    return run_failure(index.file, "a LaTeX source, not an index: LaTeX writes its index to " +
                                       without_extension(index.file) + ".idx" + kept);
}

std::string index_path(const std::string& given)
{
    if (is_regular_file(given)) {
        return given;
    }
    if (!has_extension(given) || is_regular_file(given + ".idx")) {
        return given + ".idx";
    }
    return given;
}

std::string without_extension(const std::string& path)
{
    return has_extension(path) ? path.substr(0, path.rfind('.')) : path;
}

std::string document_of(const std::string& index)
{
    std::string base = without_extension(index);
    if (has_latex_files(base)) {
        return base;
    }
    if (std::string document = log_that_wrote(index); !document.empty()) {
        return document;
    }
    // splitindex's parts, doc-persons.idx, which no log names: doc's.
    const std::size_t name_start = base.size() - name_of(base).size();
    for (std::size_t dash = base.rfind('-'); dash != std::string::npos && dash > name_start;
         dash = base.rfind('-', dash - 1)) {
        if (std::string document = base.substr(0, dash); has_latex_files(document)) {
            return document;
        }
    }
    return base;
}

namespace {

// What a piece of whole lines shows of the index's own bytes.
IndexBytes bytes_of(std::string_view piece)
{
    IndexBytes bytes;
    bytes.has_escapes = piece.find({ESCAPE_HEAD, ESCAPE_HEAD_LENGTH}) != std::string_view::npos;
    bytes.has_8bit = engine::ascii_length(piece) < piece.size();
    return bytes;
}

// Whether text holds two backslashes in a row, TeX's \\, after which
// "\\IeC {\cyra }" is no escape, as the converter's kernels would take it.
// Eight bytes at a time, as the kernels look for a backslash and an I.
bool holds_double_backslash(std::string_view text)
{
    const auto* const bytes = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t at = 0;
    for (; at + 9 <= text.size(); at += 8) {
        if ((bytes_equal_in_word(load_bytes(bytes + at), '\\') &
             bytes_equal_in_word(load_bytes(bytes + at + 1), '\\')) != 0) {
            return true;
        }
    }
    for (; at + 1 < text.size(); ++at) {
        if (text[at] == '\\' && text[at + 1] == '\\') {
            return true;
        }
    }
    return false;
}

// The 64 escapes of А–Я, а–я in a piece of lines all ASCII, as an index of
// escapes is, become Windows-1251 bytes by the converter's kernels, at the
// speed of a copy, and are read as that page's letters: the way the piece's
// other escapes are read is the same. Each letter the kernels made is noted
// in the form it was written, the table's escape, the only one it can have
// come in here. False as append_letters.
bool append_converted_letters(char* lines, std::size_t length, const LetterReading& reading, WrittenForms& forms,
                              std::string& text)
{
    static const Codepage* const windows_1251 = find_codepage("cp1251");
    const BlockResult converted = transcode_block(reinterpret_cast<unsigned char*>(lines), length, true);
    const std::string_view letters(lines, converted.output_length);
    std::array<bool, 256> present{};
    for (const char c : letters) {
        present[static_cast<unsigned char>(c)] = true;
    }
    for (std::size_t byte = 0x80; byte < present.size(); ++byte) {
        if (present[byte]) {
            const char32_t letter = codepage_character(*windows_1251, static_cast<unsigned char>(byte));
            forms.note(letter, escape_of(letter));
        }
    }
    return append_letters(letters, {windows_1251, reading.bare_accents}, forms, text);
}

// fd whole into text, its letters read a piece of whole lines at a time as
// they arrive: an index of escapes, four times its letters, is never held
// whole as written. ENOMEM when the text outgrows the memory.
int read_letters_of(int fd, const LetterReading& reading, WrittenForms& forms, std::string& text, IndexBytes& bytes)
{
    // Few reads, and few pages to touch for the first time: each costs
    // microseconds on a virtual machine, a tenth of a run of 5,000 keys.
    constexpr std::size_t PIECE = std::size_t{64} << 10;
    FileSource source(fd);
    try {
        // Room for the letters at once: as many bytes as the file, which
        // escapes only shrink; untouched room costs nothing.
        if (const std::size_t size = regular_file_size(fd); size != 0) {
            text.reserve(text.size() + size + size / 2);
        }
        // What has come, from the start of a line; never zero-filled, so that
        // a small index touches no more of it than it fills.
        std::size_t capacity = PIECE;
        std::unique_ptr<char[]> piece(new char[capacity]);
        std::size_t held = 0;
        bool first = true;
        for (;;) {
            if (held == capacity) {  // a line longer than the piece
                std::unique_ptr<char[]> larger(new char[capacity * 2]);
                std::memcpy(larger.get(), piece.get(), held);
                piece = std::move(larger);
                capacity *= 2;
            }
            const ReadResult got = source.read(reinterpret_cast<unsigned char*>(piece.get() + held), capacity - held);
            if (got.error != 0) {
                return got.error;
            }
            if (stop_requested() != 0) {
                return EINTR;  // a file of gigabytes is not read to its end
            }
            held += got.count;
            if (first && got.count != 0 && held < BYTE_ORDER_MARK.size() &&
                BYTE_ORDER_MARK.substr(0, held) == std::string_view(piece.get(), held)) {
                continue;  // a mark a pipe cut: wait for the rest of it
            }
            if (first) {
                held = skip_byte_order_mark(piece.get(), held);
                first = false;
            }
            const bool ended = got.count == 0;
            const std::string_view came(piece.get(), held);
            const std::size_t line_end = came.rfind('\n');
            const std::size_t whole = ended ? held : line_end == std::string_view::npos ? 0 : line_end + 1;
            const std::string_view lines = came.substr(0, whole);
            const IndexBytes seen = bytes_of(lines);
            bytes.has_escapes = bytes.has_escapes || seen.has_escapes;
            bytes.has_8bit = bytes.has_8bit || seen.has_8bit;
            const bool escapes_alone = reading.page == nullptr && seen.has_escapes && !seen.has_8bit &&
                                       !holds_double_backslash(lines);
            const bool well_formed = escapes_alone
                                         ? append_converted_letters(piece.get(), whole, reading, forms, text)
                                         : append_letters(lines, reading, forms, text);
            bytes.has_strays = !well_formed || bytes.has_strays;
            std::memmove(piece.get(), piece.get() + whole, held - whole);
            held -= whole;
            if (ended) {
                return 0;
            }
        }
    } catch (const std::bad_alloc&) {
        std::string().swap(text);
        return ENOMEM;
    }
}

int read_index_letters(const std::string& path, const LetterReading& reading, WrittenForms& forms, std::string& text,
                       IndexBytes& bytes)
{
    const OpenResult opened = open_input(path.c_str());
    if (opened.status != OpenStatus::ok) {
        return opened.error;
    }
    const int error = read_letters_of(opened.fd, reading, forms, text, bytes);
    (void)close_file(opened.fd);  // read only: nothing to lose
    return error;
}

}  // namespace

IndexRun read_indexes(const std::vector<std::string>& paths, bool standard_input, const Codepage* page,
                      WrittenForms& forms, std::vector<SourceText>& indexes, IndexBytes& bytes)
{
    const LetterReading reading{page, true};
    for (const std::string& path : paths) {
        SourceText index{path, {}};
        if (const int error = read_index_letters(path, reading, forms, index.text, bytes); error != 0) {
            return read_failure(path, error);
        }
        indexes.push_back(std::move(index));
    }
    if (standard_input) {
        SourceText index{STANDARD_INPUT, {}};
        if (const int error = read_letters_of(0, reading, forms, index.text, bytes); error != 0) {
            return read_failure(STANDARD_INPUT, error);
        }
        indexes.push_back(std::move(index));
    }
    return {};
}

IndexRun scan_indexes(const std::vector<SourceText>& indexes, std::string_view keyword, const IndexBytes& bytes,
                      IndexesScanned& scanned)
{
    for (const SourceText& index : indexes) {
        const IndexScan scan = scan_index(index.text, keyword, !bytes.has_strays);
        if (scan.first_split_line != 0) {
            // splitindex makes one file per index and sorts each.
            return run_failure(index.file + ":" + std::to_string(scan.first_split_line),
                               "holds entries of several indexes (\\indexentry[name]), as splitidx writes them "
                               "without its split option; sort them with: splitindex -m tavlon-makeindex " +
                                   without_extension(index.file));
        }
        if (scan.first_non_utf8_line != 0 && scanned.first_non_utf8.empty()) {
            scanned.first_non_utf8 = index.file + ":" + std::to_string(scan.first_non_utf8_line);
        }
    }
    return {};
}

IndexRun read_style(const std::string& given, const std::string& kept, SourceText& style)
{
    style.file = given;
    std::string path;
    for (const std::string& candidate : {given, given + ".ist"}) {
        if (path.empty() && is_regular_file(candidate)) {
            path = candidate;
        }
    }
    if (path.empty()) {
        std::string answer;  // none: no such style, below
        const ProgramRun finder = run_program({STYLE_FINDER, "-format=ist", given}, ".", &answer);
        if (finder.status == ProgramStatus::not_found) {
            return run_failure(STYLE_FINDER, "not found on the PATH, to find the style " + given +
                                                 "; it comes with TeX Live and MiKTeX");
        }
        path = first_line(answer);
        if (finder.status != ProgramStatus::exited || finder.exit_code != 0 || path.empty()) {
            return run_failure(given, "no such style file, here or in TeX's folders" + kept);
        }
    }
    const int error = read_small_file(path, style.text, STYLE_LIMIT);
    if (error != 0) {
        return error == EFBIG ? run_failure(given, "over 1 MiB, which no style is; not read")
                              : run_failure_errno(given, error);
    }
    skip_byte_order_mark(style.text);
    return {};
}

}  // namespace tavlon
