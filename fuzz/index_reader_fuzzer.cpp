// Fuzz target: a style file and an .idx read as the engine reads them. The
// bytes before the first NUL are the style, those after it the index; the
// first byte's lowest bit asks for -c. Whatever the bytes, every entry has
// one to three levels and a line of the index, and so has every refusal.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/index_reader.h"
#include "engine/style.h"

namespace {

[[noreturn]] void finding(const char* what)
{
    std::fprintf(stderr, "index_reader_fuzzer: %s\n", what);
    std::abort();
}

constexpr std::string_view FILE_NAME = "fuzz.idx";

// Lines as the reader counts them: one more than the newlines, at least.
std::size_t lines_in(std::string_view text)
{
    std::size_t lines = 1;
    for (const char c : text) {
        lines += c == '\n' ? 1 : 0;
    }
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::size_t cut = bytes.find('\0');
    const std::string_view style_text = cut == std::string_view::npos ? std::string_view() : bytes.substr(0, cut);
    const std::string_view index = cut == std::string_view::npos ? bytes : bytes.substr(cut + 1);

    tavlon::engine::Style style;
    (void)tavlon::engine::read_style(style_text, style);  // a setting in error is left out; what matters is the rest
    tavlon::engine::ReadOptions options;
    options.compress_blanks = size > 0 && (data[0] & 1U) != 0;
    const tavlon::engine::IndexReading reading = tavlon::engine::read_index(index, FILE_NAME, style, options);

    const std::size_t lines = lines_in(index);
    for (const tavlon::engine::IndexEntry& entry : reading.entries) {
        if (entry.levels().empty() || entry.levels().size() > 3) {
            finding("an entry without one to three levels");
        }
        if (entry.line < 1 || entry.line > lines || entry.file() != FILE_NAME) {
            finding("an entry from a line the index does not have");
        }
        if (entry.page().empty()) {
            finding("an entry without a page");
        }
    }
    for (const tavlon::engine::RejectedLine& rejected : reading.rejected) {
        if (rejected.line < 1 || rejected.line > lines || rejected.file != FILE_NAME || rejected.why.empty()) {
            finding("a refusal of a line the index does not have, or without a reason");
        }
        const std::string message = rejected.message();
        if (std::any_of(message.begin(), message.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; })) {
            finding("a control byte in a refusal's message, to cut it or garble a terminal");
        }
    }
    if (reading.entries.size() + reading.rejected.size() > lines) {
        finding("more entries and refusals than lines");
    }
    return 0;
}
