// The two ends the converters work between, and how a conversion between
// them ended. The programs use file descriptors; tests, the benchmark and
// the fuzzers use memory.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace tavlon {

enum class ConvertStatus { ok, read_failed, write_failed };

struct ConvertResult {
    ConvertStatus status;
    int error;  // errno of the failure; 0 when status is ok
};

struct ReadResult {
    std::size_t count;  // bytes delivered; 0 with error == 0 means end of input
    int error;          // errno of a failed read, else 0
};

class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Delivers between 1 and capacity bytes, or reports the end or a failure.
    [[nodiscard]] virtual ReadResult read(unsigned char* buffer, std::size_t capacity) = 0;
};

class ByteSink {
public:
    virtual ~ByteSink() = default;
    // Takes all length bytes; returns 0, or the errno of the failure.
    [[nodiscard]] virtual int write(const unsigned char* data, std::size_t length) = 0;
};

// Text in memory, read as a source; it never fails.
class TextSource final : public ByteSource {
public:
    explicit TextSource(std::string_view text) : text_(text) {}
    [[nodiscard]] ReadResult read(unsigned char* buffer, std::size_t capacity) override
    {
        const std::size_t count = std::min(capacity, text_.size() - at_);
        std::memcpy(buffer, text_.data() + at_, count);
        at_ += count;
        return {count, 0};
    }

private:
    std::string_view text_;
    std::size_t at_ = 0;
};

}  // namespace tavlon
