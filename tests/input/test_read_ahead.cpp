// SPDX-License-Identifier: MIT
// A source read ahead on a thread of its own: its blocks are lent, not copied, and every way of
// reading it gives the other source's bytes in order.
#include "read_ahead_source.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace plexaroute;

namespace {

// Five blocks and a piece, each byte telling where it stands.
std::string Input()
{
    std::string input(5 * (1 << 20) + 12345, '\0');
    for (std::size_t i = 0; i < input.size(); ++i) {
        input[i] = static_cast<char>(i * 7 + i / 4099);
    }
    return input;
}

// How a reader takes the bytes: views, copies of a given size, or both in turn; optionally starting
// over once after `rewindAfter` bytes.
struct ReadingCase
{
    const char* name;
    std::size_t size;
    bool views;
    bool copies;
    std::size_t rewindAfter = 0;
};

class ReadAhead : public ::testing::TestWithParam<ReadingCase>
{
};

TEST_P(ReadAhead, GivesTheOtherSourcesBytesInOrder)
{
    const std::string input = Input();
    ReadAheadSource source(std::make_unique<MemorySource>(input));
    std::vector<char> buffer(GetParam().size);
    std::string read;
    bool rewound = GetParam().rewindAfter == 0;
    for (bool view = GetParam().views;; view = GetParam().views && (!GetParam().copies || !view)) {
        std::span<const char> bytes;
        if (view) {
            bytes = source.readView(buffer);
            // Lent from the block read ahead, never copied into the buffer.
            EXPECT_TRUE(bytes.empty() || bytes.data() != buffer.data());
        } else {
            bytes = std::span<const char>(buffer).first(source.read(buffer));
        }
        if (bytes.empty()) {
            break;
        }
        read.append(bytes.data(), bytes.size());
        ASSERT_EQ(source.bytesRead(), read.size());
        if (!rewound && read.size() >= GetParam().rewindAfter) {
            source.rewind();
            read.clear();
            rewound = true;
        }
    }
    EXPECT_EQ(read.size(), input.size());
    EXPECT_TRUE(read == input);
}

INSTANTIATE_TEST_SUITE_P(Table, ReadAhead,
                         ::testing::Values(ReadingCase{"ViewsOfAChunk", 256 * 1024, true, false},
                                           ReadingCase{"ViewsOfOddSizes", 4093, true, false},
                                           ReadingCase{"ViewsLargerThanABlock", 3 * (1 << 20), true, false},
                                           ReadingCase{"Copies", 256 * 1024, false, true},
                                           ReadingCase{"ViewsAndCopiesInTurn", 100003, true, true},
                                           ReadingCase{"ViewsStartingOverInTheThirdBlock", 256 * 1024, true, false,
                                                       2 * (1 << 20) + 5}),
                         [](const auto& info) { return std::string(info.param.name); });

// A source that holds no bytes of its own gives a view of the buffer it filled, all of it.
TEST(ReadView, OfAnotherSourceIsTheBufferFilled)
{
    const std::string input = Input();
    MemorySource source(input);
    std::vector<char> buffer(1000);
    const std::span<const char> bytes = source.readView(buffer);
    EXPECT_EQ(bytes.data(), buffer.data());
    EXPECT_EQ(std::string(bytes.data(), bytes.size()), input.substr(0, 1000));
    EXPECT_EQ(source.bytesRead(), 1000u);
}

} // namespace
