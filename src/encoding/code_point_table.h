// A value for each code point up to U+FFFF, in blocks of 256 made on first
// use. A document's letters fill a block or two; a whole table zero-filled
// at every start would be touched page by page for nothing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tavlon {

template <typename T>
class CodePointTable {
public:
    static constexpr char32_t LAST = 0xFFFF;

    // T{} where nothing was set, and past LAST.
    [[nodiscard]] T at(char32_t code) const
    {
        if (code > LAST) {
            return T{};
        }
        const std::size_t block = block_of_[code >> 8];
        return block == 0 ? T{} : values_[(block - 1) * BLOCK + (code & 0xFF)];
    }

    // The value at code, at most LAST; T{} until set. Valid until the next call.
    [[nodiscard]] T& operator[](char32_t code)
    {
        std::uint16_t& block = block_of_[code >> 8];
        if (block == 0) {
            values_.resize(values_.size() + BLOCK);
            block = static_cast<std::uint16_t>(values_.size() / BLOCK);
        }
        return values_[(block - 1) * BLOCK + (code & 0xFF)];
    }

private:
    static constexpr std::size_t BLOCK = 256;
    std::array<std::uint16_t, (LAST + 1) / BLOCK> block_of_{};  // 1 + the block's place in values_, 0 for none
    std::vector<T> values_;
};

}  // namespace tavlon
