// Which lines of an index are one entry on another page, and share its sort key.
#include "engine/same_entries.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavlon::engine {
namespace {

TEST(SameEntries, FindsTheFirstLineOfTheSameLevelsWhateverThePageOrEncap)
{
    const std::vector<std::string> arguments = {
        "мир",             // 0
        "мир",             // 1: 0 on another page
        "мир|textbf",      // 2: 0 under an encap, which is no level
        "мир@Мир",         // 3: a text of its own
        "мир@\\textbf{мир}",  // 4
        "мир@Мир",         // 5: 3
        "мир!война",       // 6: a level more
        "мир!война|(",     // 7: 6, opening a range
        "мир!мир",         // 8
        "Мир",             // 9: the key's bytes differ
        "мир@мир",         // 10: a text the same as the key is still a text
    };
    const std::vector<std::uint32_t> first = {0, 0, 0, 3, 4, 3, 6, 6, 8, 9, 10};
    std::string idx;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        idx += "\\indexentry{" + arguments[i] + "}{" + std::to_string(i + 1) + "}\n";
    }
    const IndexReading reading = read_index(idx, "t.idx", Style{});
    ASSERT_EQ(reading.entries.size(), arguments.size());
    SameEntries same(reading.entries);
    for (std::uint32_t i = 0; i < arguments.size(); ++i) {
        EXPECT_EQ(same.first_like(i), first[i]) << arguments[i];
    }
}

// Among thousands of entries, a repeat is found past the slots others took.
TEST(SameEntries, FindsRepeatsAmongThousands)
{
    std::string idx;
    for (int i = 0; i < 3000; ++i) {
        idx += "\\indexentry{k" + std::to_string(i % 1000) + "}{" + std::to_string(i) + "}\n";
    }
    const IndexReading reading = read_index(idx, "t.idx", Style{});
    SameEntries same(reading.entries);
    for (std::uint32_t i = 0; i < reading.entries.size(); ++i) {
        EXPECT_EQ(same.first_like(i), i % 1000);
    }
}

}  // namespace
}  // namespace tavlon::engine
