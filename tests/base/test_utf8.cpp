// SPDX-License-Identifier: MIT
#include "utf8.h"

#include <gtest/gtest.h>

using namespace plexaroute;

namespace {

struct Utf8Case
{
    std::string_view bytes;
    DecodedChar::Status status;
    char32_t code = 0;      // when Ok
    std::size_t length = 0; // when Ok
};

// The scanner waits for more bytes on Incomplete and gives the document up on Invalid; the folder
// listing and the wildcards take a sequence only when it is whole and well formed.
TEST(Utf8, DecodesWellFormedSequencesOnlyAndWaitsOnCutOnes)
{
    constexpr auto Ok = DecodedChar::Ok, Incomplete = DecodedChar::Incomplete, Invalid = DecodedChar::Invalid;
    const Utf8Case cases[] = {
        {"A", Ok, 'A', 1},
        {"\xC3\xA9xyz", Ok, 0xE9, 2},
        {"\xE2\x82\xAC", Ok, 0x20AC, 3},
        {"\xEF\xBF\xBF", Ok, 0xFFFF, 3},
        {"\xF0\x9F\x98\x80", Ok, 0x1F600, 4},
        {"\xF4\x8F\xBF\xBF", Ok, 0x10FFFF, 4},
        {"\x80", Invalid},             // a continuation byte with no lead
        {"\xFF", Invalid},             // never in UTF-8
        {"\xC0\xAF", Invalid},         // overlong, told by its lead
        {"\xE0\x9F\xBF", Invalid},     // overlong
        {"\xF0\x8F\xBF\xBF", Invalid}, // overlong
        {"\xED\xA0\x80", Invalid},     // a surrogate
        {"\xF4\x90\x80\x80", Invalid}, // above U+10FFFF
        {"\xF5\x80\x80\x80", Invalid}, // a lead above U+10FFFF
        {"\xC3Z", Invalid},            // broken off
        {"\xF0\x9F\x98Z", Invalid},    // broken off
        {"\xC3", Incomplete},
        {"\xF0\x9F\x98", Incomplete},
        {"\xE0\x80", Incomplete}, // overlong, but only once the sequence is whole
        {"\xED\xA0", Incomplete}, // a surrogate, likewise
    };
    for (const Utf8Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::string(c.bytes)));
        const DecodedChar decoded = DecodeUtf8(c.bytes);
        EXPECT_EQ(decoded.status, c.status);
        if (c.status == Ok) {
            EXPECT_EQ(decoded.code, c.code);
            EXPECT_EQ(decoded.length, c.length);
        }
        EXPECT_EQ(Utf8SequenceLength(c.bytes), c.status == Ok ? c.length : 0);
    }
    EXPECT_EQ(Utf8SequenceLength(""), 0u);
}

} // namespace
