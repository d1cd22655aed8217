#include "convert/backslash_scan.h"

#include <cstdlib>
#include <random>
#include <vector>

#include <gtest/gtest.h>

namespace tavlon {
namespace {

// Bit i, for i < length, where text[i] is a backslash followed by an I;
// past the available bytes the next one is unknown, and may be an I.
std::uint64_t starts_one_by_one(const unsigned char* text, std::size_t length, std::size_t available)
{
    std::uint64_t starts = 0;
    for (std::size_t i = 0; i < length; ++i) {
        const bool next_fits = i + 1 == available || text[i + 1] == 'I';
        if (text[i] == '\\' && next_fits) {
            starts |= std::uint64_t{1} << i;
        }
    }
    return starts;
}

std::vector<ScanKernel> kernels_here()
{
    std::vector<ScanKernel> kernels;
    for (const ScanKernel kernel : ALL_SCAN_KERNELS) {
        if (scan_kernel_function(kernel) != nullptr) {
            kernels.push_back(kernel);
        }
    }
    return kernels;
}

// Every byte value at every position, and just past the stretch, among
// neighbours that are and are not backslashes and I's: no byte may disturb
// another's flag, in any kernel.
TEST(BackslashScan, EveryByteAtEveryPosition)
{
    const std::vector<ScanKernel> kernels = kernels_here();
    for (const unsigned char filler : {'\\', 'I', 'x', '\0', '\xFF', '[', ']', '\xDC', '\xC9'}) {
        for (std::size_t position = 0; position <= STRETCH; ++position) {
            for (int value = 0; value < 256; ++value) {
                unsigned char text[STRETCH + 1];
                std::memset(text, filler, sizeof text);
                text[position] = static_cast<unsigned char>(value);
                const std::uint64_t expected = starts_one_by_one(text, STRETCH, STRETCH + 1);
                ASSERT_EQ(find_escape_starts_by_words(text), expected) << position << " " << value;
                for (const ScanKernel kernel : kernels) {
                    std::uint64_t mask = 0;
                    scan_kernel_function(kernel)(text, 1, &mask);
                    ASSERT_EQ(mask, expected) << scan_kernel_name(kernel) << " " << position << " " << value;
                }
                ASSERT_EQ(find_escape_starts_in_tail(text, position), starts_one_by_one(text, position, position));
            }
        }
    }
}

// Many stretches in one call, thick with backslashes and I's.
TEST(BackslashScan, RandomTextInOneCall)
{
    std::mt19937 random(7);
    constexpr std::size_t COUNT = 100;
    std::vector<unsigned char> text(COUNT * STRETCH + 1);
    for (int trial = 0; trial < 1000; ++trial) {
        for (unsigned char& byte : text) {
            const auto pick = random() % 4;
            byte = pick == 0 ? '\\' : pick == 1 ? 'I' : static_cast<unsigned char>(random());
        }
        for (const ScanKernel kernel : kernels_here()) {
            std::vector<std::uint64_t> masks(COUNT);
            scan_kernel_function(kernel)(text.data(), COUNT, masks.data());
            for (std::size_t i = 0; i < COUNT; ++i) {
                ASSERT_EQ(masks[i], starts_one_by_one(&text[i * STRETCH], STRETCH, STRETCH + 1))
                    << scan_kernel_name(kernel) << " stretch " << i;
            }
        }
    }
}

// Each kernel's lister gives the last flagged bit of every byte, in order,
// however the stretch is filled: nothing, the top bit, more than one bit a
// byte, a bit in every byte.
TEST(BackslashScan, ListersGiveTheLastStartOfEachByteInOrder)
{
    std::mt19937_64 random(11);
    constexpr std::size_t COUNT = 64;
    std::vector<std::uint64_t> masks(COUNT);
    for (int trial = 0; trial < 200; ++trial) {
        std::vector<std::uint16_t> expected;
        for (std::size_t i = 0; i < COUNT; ++i) {
            const auto pick = random() % 5;
            const std::uint64_t any = random() & random();
            masks[i] = pick == 0   ? 0
                       : pick == 1 ? any | std::uint64_t{1} << 63
                       : pick == 2 ? any | EVERY_BYTE
                                   : any & 0x5555555555555555u;
            for (std::size_t byte = 0; byte < STRETCH / 8; ++byte) {
                for (std::size_t bit = 8 * byte + 8; bit-- > 8 * byte;) {
                    if ((masks[i] >> bit & 1) != 0) {
                        expected.push_back(static_cast<std::uint16_t>(i * STRETCH + bit));
                        break;
                    }
                }
            }
        }
        for (const ScanKernel kernel : kernels_here()) {
            std::vector<std::uint16_t> offsets(COUNT * MAX_STARTS_PER_STRETCH + LISTED_PAST_THE_END);
            const std::size_t listed = starts_lister(kernel)(masks.data(), COUNT, offsets.data());
            offsets.resize(listed);
            ASSERT_EQ(offsets, expected) << scan_kernel_name(kernel) << " trial " << trial;
        }
    }
}

// CI runs the whole suite once per kernel through TAVLON_KERNEL; this makes
// sure the run really used the kernel it asked for.
TEST(BackslashScan, EnvironmentChoosesTheKernel)
{
    const char* forced = std::getenv("TAVLON_KERNEL");
    if (forced == nullptr) {
        EXPECT_EQ(chosen_scan_kernel(), kernels_here().back());
        return;
    }
    bool known = false;
    for (const ScanKernel kernel : ALL_SCAN_KERNELS) {
        if (std::strcmp(forced, scan_kernel_name(kernel)) == 0) {
            known = true;
            if (scan_kernel_function(kernel) == nullptr) {
                GTEST_SKIP() << forced << " is not available on this processor";
            }
            EXPECT_EQ(chosen_scan_kernel(), kernel);
        }
    }
    EXPECT_TRUE(known) << "TAVLON_KERNEL=" << forced << " names no kernel";
}

}  // namespace
}  // namespace tavlon
