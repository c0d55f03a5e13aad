// SPDX-License-Identifier: MIT
#include "scrambler.h"

#include <gtest/gtest.h>
#include <stdexcept>

using namespace plexaroute;

namespace {

// One plain byte and the byte it becomes at the first key position. `name` becomes the test's
// suffix.
struct ByteCase
{
    const char* name;
    unsigned char plain;
    unsigned char scrambled;
};

class ScrambleAtFirstKeyLetter : public testing::TestWithParam<ByteCase>
{
};

// The first key letter 'q' has the code 113.
TEST_P(ScrambleAtFirstKeyLetter, WrapsAt255BothWays)
{
    const std::string plain(1, static_cast<char>(GetParam().plain));
    const std::string scrambled(1, static_cast<char>(GetParam().scrambled));
    EXPECT_EQ(ScrambleText(plain, kSampleListKey), scrambled);
    EXPECT_EQ(UnscrambleText(scrambled, kSampleListKey), plain);
}

// The scrambled byte is plain plus key letter, minus 255 when the sum passes 255, so results stay
// within 1..255. For example, 143+113=256 gives 1, and 255+113=368 gives 113.
INSTANTIATE_TEST_SUITE_P(Table, ScrambleAtFirstKeyLetter,
                         testing::Values(ByteCase{"Lowest", 1, 114}, ByteCase{"Letter", 'a', 210},
                                         ByteCase{"SumIs255", 142, 255}, ByteCase{"SumIs256", 143, 1},
                                         ByteCase{"Highest", 255, 113}),
                         [](const auto& info) { return info.param.name; });

// 'S' is 83, and 83+113=196=0xC4. No sum here passes 255, so no byte wraps.
TEST(Scrambler, AddsTheKeyLetterByLetter)
{
    // S+q, a+u, m+i, p+n, l+t, e+e, s+l
    EXPECT_EQ(ScrambleText("Samples", kSampleListKey), "\xC4\xD6\xD6\xDE\xE0\xCA\xDF");
}

// The key is eight letters long, so the ninth byte meets the first letter again. Byte 7 meets the
// last letter, and 'a' plus that letter stays below 256.
TEST(Scrambler, StartsTheKeyAgainAfterItsLastLetter)
{
    const std::string scrambled = ScrambleText("aaaaaaaaa", kSampleListKey);
    ASSERT_EQ(scrambled.size(), 9u);
    EXPECT_EQ(scrambled[8], scrambled[0]);
    EXPECT_EQ(static_cast<unsigned char>(scrambled[7]), 'a' + 's');
}

// Each value from 1 to 255 repeats once per key letter, so every pair of value and key letter is
// covered.
TEST(Scrambler, EveryByteAtEveryKeyPositionRoundTripsWithinOneTo255)
{
    // Byte value v stands at positions 8(v-1) .. 8(v-1)+7, so it meets every letter of the key.
    std::string plain;
    for (int value = 1; value <= 255; ++value)
        plain.append(kSampleListKey.size(), static_cast<char>(value));

    const std::string scrambled = ScrambleText(plain, kSampleListKey);
    ASSERT_EQ(scrambled.size(), plain.size());
    // Wrapping by 255 instead of 256 keeps zero out of the scrambled text.
    EXPECT_EQ(scrambled.find('\0'), std::string::npos);
    EXPECT_EQ(UnscrambleText(scrambled, kSampleListKey), plain);
}

class ScrambleRoundTrip : public testing::TestWithParam<std::string>
{
};

TEST_P(ScrambleRoundTrip, GivesBackTheSameBytes)
{
    const std::string scrambled = ScrambleText(GetParam(), kSampleListKey);
    EXPECT_EQ(scrambled.size(), GetParam().size());
    EXPECT_EQ(UnscrambleText(scrambled, kSampleListKey), GetParam());
}

// The cases include empty text and a nine-byte run of 0x01/0xFF, one byte longer than the key, so
// the key wraps around.
INSTANTIATE_TEST_SUITE_P(Table, ScrambleRoundTrip,
                         testing::Values("", "\x01", "\xFF", "\x01\xFF\x01\xFF\x01\xFF\x01\xFF\x01",
                                         "/opt/plexaroute/Samples/paris-weekend-trip.kml",
                                         "/home/zoë/Café de l'Île/Samples/a.kml", "/home/юлия/文档/Samples/ñuñoa.kml",
                                         "/srv/🗺 maps/Samples/x.kml"));

// A zero byte scrambles to the key letter itself, as 255 does (255+k−255=k). Unscrambling cannot
// tell them apart and gives 255, so zero bytes do not round-trip.
TEST(Scrambler, ANulByteComesBackAs255)
{
    EXPECT_EQ(UnscrambleText(ScrambleText(std::string(1, '\0'), kSampleListKey), kSampleListKey), "\xFF");
}

TEST(Scrambler, RefusesAnEmptyKey)
{
    // An empty key throws std::invalid_argument in both directions.
    EXPECT_THROW(ScrambleText("a", ""), std::invalid_argument);
    EXPECT_THROW(UnscrambleText("a", ""), std::invalid_argument);
}

} // namespace
