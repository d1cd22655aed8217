#include "index_scan.h"

#include "letter_table.h"
#include "style_file.h"

namespace tavlon {

namespace {

// Checks UTF-8 a byte at a time, strictly: no overlong, surrogate or
// too-high forms, as ICU would take them apart.
class Utf8Check {
public:
    // False where byte cannot stand where it does in UTF-8.
    bool take(unsigned char byte)
    {
        if (needed_ > 0) {
            if (byte < low_ || byte > high_) {
                needed_ = 0;
                return false;
            }
            --needed_;
            low_ = 0x80;
            high_ = 0xBF;
            return true;
        }
        if (byte < 0x80) {
            return true;
        }
        const Lead& lead = lead_of(byte);
        needed_ = lead.needed;
        low_ = lead.low;
        high_ = lead.high;
        return needed_ > 0;
    }
    [[nodiscard]] bool inside_character() const { return needed_ > 0; }

private:
    struct Lead {
        unsigned char needed;  // continuation bytes; 0: not a lead byte
        unsigned char low;     // the range of the first continuation byte
        unsigned char high;
    };
    static const Lead& lead_of(unsigned char byte)
    {
        static constexpr Lead none{0, 0, 0};
        static constexpr Lead two{1, 0x80, 0xBF};
        static constexpr Lead three_low{2, 0xA0, 0xBF};  // E0: no overlong form
        static constexpr Lead three{2, 0x80, 0xBF};
        static constexpr Lead three_no_surrogate{2, 0x80, 0x9F};  // ED
        static constexpr Lead four_low{3, 0x90, 0xBF};  // F0: no overlong form
        static constexpr Lead four{3, 0x80, 0xBF};
        static constexpr Lead four_high{3, 0x80, 0x8F};  // F4: up to U+10FFFF
        if (byte >= 0xC2 && byte <= 0xDF) {
            return two;
        }
        if (byte >= 0xE0 && byte <= 0xEF) {
            return byte == 0xE0 ? three_low : byte == 0xED ? three_no_surrogate : three;
        }
        if (byte >= 0xF0 && byte <= 0xF4) {
            return byte == 0xF0 ? four_low : byte == 0xF4 ? four_high : four;
        }
        return none;
    }

    unsigned needed_ = 0;
    unsigned char low_ = 0x80;
    unsigned char high_ = 0xBF;
};

}  // namespace

IndexScan scan_index(std::string_view index, std::string_view keyword)
{
    IndexScan scan;
    scan.has_escapes = index.find({ESCAPE_HEAD, ESCAPE_HEAD_LENGTH}) != std::string_view::npos;
    Utf8Check utf8;
    std::size_t line = 1;
    // Position in keyword of the current line; npos once the line cannot
    // begin with it.
    constexpr std::size_t OFF_LINE = static_cast<std::size_t>(-1);
    constexpr std::size_t AFTER_KEYWORD = OFF_LINE - 1;  // the next byte tells a split entry
    std::size_t at = 0;
    for (const char c : index) {
        const auto byte = static_cast<unsigned char>(c);
        scan.has_8bit = scan.has_8bit || byte >= 0x80;
        if (!utf8.take(byte) && scan.first_non_utf8_line == 0) {
            scan.first_non_utf8_line = line;
        }
        line += byte == '\n' ? 1 : 0;
        if (byte == '\n') {
            at = 0;
        } else if (at == AFTER_KEYWORD) {
            if (byte == '[' && scan.first_split_line == 0) {
                scan.first_split_line = line;
            }
            at = OFF_LINE;
        } else if (at != OFF_LINE) {
            if (at < keyword.size() && static_cast<unsigned char>(keyword[at]) == byte) {
                if (++at == keyword.size()) {
                    at = AFTER_KEYWORD;
                }
            } else {
                at = OFF_LINE;
            }
        }
    }
    if (utf8.inside_character() && scan.first_non_utf8_line == 0) {
        scan.first_non_utf8_line = line;
    }
    return scan;
}

std::string style_keyword(std::string_view style)
{
    return style_setting(style, "keyword").value_or("");
}

}  // namespace tavlon
