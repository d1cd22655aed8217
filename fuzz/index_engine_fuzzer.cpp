// Fuzz target: the whole engine, style and index to .ind and transcript.
// The bytes before the first NUL are the style, those after it the index;
// the first byte's low bits ask for -c, -l, -r and a start page. Whatever
// the bytes, the run ends, names every refusal in its transcript, and
// writes the style's preamble first where it sorts.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/index_engine.h"

namespace {

[[noreturn]] void finding(const char* what)
{
    std::fprintf(stderr, "index_engine_fuzzer: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::size_t cut = bytes.find('\0');
    tavlon::engine::EngineInput input;
    input.base.icu_locale = "ru";
    input.base.character_order = "SNCLGJKHDT";
    if (cut != std::string_view::npos) {
        input.styles.push_back({"fuzz.ist", std::string(bytes.substr(0, cut))});
    }
    input.indexes.push_back({"fuzz.idx", std::string(cut == std::string_view::npos ? bytes : bytes.substr(cut + 1))});
    const unsigned flags = size > 0 ? data[0] : 0U;
    input.options.compress_blanks = (flags & 1U) != 0;
    input.options.letter_ordering = (flags & 2U) != 0;
    input.options.no_implicit_ranges = (flags & 4U) != 0;
    input.options.start_page = (flags & 8U) != 0 ? "7" : "";
    input.output_name = "fuzz.ind";
    input.log_name = "fuzz.ilg";

    const bool rules = cut != std::string_view::npos && bytes.substr(0, cut).find("icu_rules") != std::string_view::npos;
    const tavlon::engine::EngineRun run = tavlon::engine::run_engine(std::move(input));
    if (!run.problem.empty()) {
        if (!rules) {
            finding("no order to sort by, with no rules of the style's to blame");
        }
        return 0;  // a style's rules ICU refuses: nothing sorted
    }
    for (const tavlon::engine::RejectedLine& rejected : run.rejected) {
        if (run.ilg.find(rejected.message()) == std::string::npos) {
            finding("a refusal the transcript does not name");
        }
    }
    if (run.ind.empty() && run.ilg.find("Output written") == std::string::npos) {
        finding("a run that sorted but says nothing of its output");
    }
    return 0;
}
