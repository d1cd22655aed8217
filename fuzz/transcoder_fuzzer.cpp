// Fuzz target: arbitrary bytes through one of the conversions, cut into
// reads, and optionally cut short by a failing read or a full sink, against
// its reference model. The fuzzer's bytes are both the choices and the data.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "encoding/latex_escapes.h"
#include "encoding/written_forms.h"
#include "engine/utf8.h"
#include "memory_streams.h"
#include "reference_model.h"
#include "convert/escape_converter.h"

namespace {

// Takes the choices from the end, so a plain index file used as a seed stays
// mostly data. Once the bytes run out every choice is 0. From the last byte
// back: the count of read sizes (mod 8), the sizes, a byte whose low two
// bits pick a fault (1 fails reads at a two-byte offset, 2 gives the sink a
// two-byte capacity) and whose high two the conversion (0 and 1 Windows-1251,
// 2 escapes to UTF-8, 3 UTF-8 to escapes), and, for a fault, its offset, low
// byte first; the rest is data.
class Choices {
public:
    Choices(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    std::size_t take_byte()
    {
        if (size_ == 0) {
            return 0;
        }
        --size_;
        return data_[size_];
    }

    std::size_t take_offset()
    {
        const std::size_t high = take_byte();
        return high << 8 | take_byte();
    }

    [[nodiscard]] std::string_view rest() const
    {
        return {reinterpret_cast<const char*>(data_), size_};
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
};

constexpr std::size_t NEVER = static_cast<std::size_t>(-1);

struct Conversion {
    tavlon::Converter convert;
    std::string (*model)(std::string_view);
};

// No converter given: convert_stream, once with each scan kernel.
const Conversion CONVERSIONS[] = {
    {nullptr, tavlon::reference_convert},
    {nullptr, tavlon::reference_convert},
    {tavlon::escapes_to_utf8, tavlon::reference_escapes_to_utf8},
    {tavlon::utf8_to_escapes, tavlon::reference_utf8_to_escapes},
};

struct Faults {
    std::size_t read_fails_at = NEVER;
    std::size_t sink_capacity = NEVER;
};

[[noreturn]] void finding(const char* what)
{
    std::fprintf(stderr, "transcoder_fuzzer: %s\n", what);
    std::abort();
}

bool starts_with(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

// What the outcome must be: success only when no fault was reachable, the
// fault's own error otherwise, and never a byte that the model would not
// have written in that place.
void check(const tavlon::ConvertResult& result, const std::string& output,
           const std::string& expected, std::size_t input_size, const Faults& faults)
{
    const bool read_fault_reached = faults.read_fails_at <= input_size;
    const bool sink_overflows = expected.size() > faults.sink_capacity;
    switch (result.status) {
    case tavlon::ConvertStatus::ok:
        if (read_fault_reached || sink_overflows) {
            finding("a failure was reported as success");
        }
        if (output != expected) {
            finding("output differs from the reference model");
        }
        return;
    case tavlon::ConvertStatus::read_failed:
        if (!read_fault_reached || result.error != EIO) {
            finding("a read failure that did not happen");
        }
        break;
    case tavlon::ConvertStatus::write_failed:
        if (!sink_overflows || result.error != ENOSPC) {
            finding("a write failure that did not happen");
        }
        break;
    }
    if (!starts_with(expected, output)) {
        finding("output before the failure differs from the reference model");
    }
}

// Letters to escapes and back changes nothing but the escapes the input
// already held, which come back as letters; and the other way round.
void check_round_trips(const std::string& input, const std::vector<std::size_t>& read_sizes)
{
    using tavlon::convert_in_memory;
    const std::string letters = convert_in_memory(tavlon::escapes_to_utf8, input, read_sizes);
    const std::string escapes = convert_in_memory(tavlon::utf8_to_escapes, input, read_sizes);
    if (convert_in_memory(tavlon::escapes_to_utf8, escapes, read_sizes) != letters) {
        finding("letters to escapes and back changed more than the escapes");
    }
    if (convert_in_memory(tavlon::utf8_to_escapes, letters, read_sizes) != escapes) {
        finding("escapes to letters and back changed more than the letters");
    }
}

// An index's letters read, written back by what was noted, and read again
// are the same letters; in UTF-8, and in a code page, whose every byte is a
// character. Nothing the input lacks is made up: no replacement character.
void check_written_forms(const std::string& input)
{
    const tavlon::Codepage* const pages[] = {nullptr, tavlon::find_codepage("latin2")};
    for (const tavlon::Codepage* page : pages) {
        if (page == nullptr && tavlon::engine::valid_utf8_length(input) != input.size()) {
            continue;
        }
        tavlon::WrittenForms forms;
        const std::string letters = tavlon::read_letters(input, {page, true}, forms);
        const std::string back = tavlon::write_letters(letters, page, true, forms);
        tavlon::WrittenForms again;
        if (tavlon::read_letters(back, {page, true}, again) != letters) {
            finding("letters read, written back and read again differ");
        }
        if (letters.find("\xEF\xBF\xBD") != std::string::npos && input.find("\xEF\xBF\xBD") == std::string::npos) {
            finding("reading made a replacement character");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Choices choices(data, size);
    std::vector<std::size_t> read_sizes(choices.take_byte() % 8);
    for (std::size_t& read_size : read_sizes) {
        read_size = choices.take_byte();
    }
    const std::size_t kind = choices.take_byte();
    const Conversion& conversion = CONVERSIONS[kind >> 6];
    Faults faults;
    switch (kind % 4) {
    case 1:
        faults.read_fails_at = choices.take_offset();
        break;
    case 2:
        faults.sink_capacity = choices.take_offset();
        break;
    default:
        break;  // half the runs have no fault
    }
    const std::string input(choices.rest());

    const std::string expected = conversion.model(input);
    auto run = [&](auto convert) {
        tavlon::MemorySource source(input, read_sizes);
        if (faults.read_fails_at != NEVER) {
            source.fail_at(faults.read_fails_at, EIO);
        }
        tavlon::StringSink sink(faults.sink_capacity);
        check(convert(source, sink), sink.text, expected, input.size(), faults);
    };
    if (conversion.convert == nullptr) {
        for (const tavlon::ScanKernel kernel : tavlon::ALL_SCAN_KERNELS) {
            if (tavlon::scan_kernel_function(kernel) != nullptr) {
                run([kernel](tavlon::ByteSource& from, tavlon::ByteSink& to) {
                    return tavlon::convert_stream(from, to, kernel);
                });
            }
        }
        return 0;
    }
    run(conversion.convert);
    check_round_trips(input, read_sizes);
    check_written_forms(input);
    return 0;
}
