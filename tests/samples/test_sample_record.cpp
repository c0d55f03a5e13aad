// SPDX-License-Identifier: MIT
#include "sample_record.h"

#include <gtest/gtest.h>

using namespace plexaroute;
using Paths = std::vector<std::string>;

namespace {

// A path holding the separator bar is dropped rather than escaped. If every path holds one,
// nothing is left and the result is the same empty text an empty list gives.
TEST(SampleList, JoinsAtTheBarAndLeavesOutPathsThatHoldIt)
{
    EXPECT_EQ(JoinSampleList({}), "");
    EXPECT_EQ(JoinSampleList({"/p/Samples/a.kml"}), "/p/Samples/a.kml");
    // Only the middle path holds a bar, so the two paths around it are joined by a single bar.
    EXPECT_EQ(JoinSampleList({"/p/Samples/a.kml", "/p/Samples/b|c.kml", "/p/Samples/d.kml"}),
              "/p/Samples/a.kml|/p/Samples/d.kml");
    EXPECT_EQ(JoinSampleList({"/p|q/Samples/a.kml", "/p|q/Samples/b.kml"}), "");
}

// Split keeps empty pieces: "a||b|" gives four entries, two of them empty. Empty text is the one
// input that gives no entry at all.
TEST(SampleList, SplitsAtEveryBar)
{
    EXPECT_EQ(SplitSampleList(""), Paths{});
    EXPECT_EQ(SplitSampleList("/p/a.kml"), Paths{"/p/a.kml"});
    EXPECT_EQ(SplitSampleList("/p/a.kml|/p/b.kml"), (Paths{"/p/a.kml", "/p/b.kml"}));
    EXPECT_EQ(SplitSampleList("a||b|"), (Paths{"a", "", "b", ""}));
}

TEST(SampleList, FolderBesideTheProgram)
{
    // "/Samples/" is appended without a doubled slash: both "/" and empty text give "/Samples/".
    EXPECT_EQ(SampleFolderPath("/opt/plexaroute"), "/opt/plexaroute/Samples/");
    EXPECT_EQ(SampleFolderPath("/"), "/Samples/");
    EXPECT_EQ(SampleFolderPath(""), "/Samples/");
}

TEST(StoredText, HoldsOneLatin1CharacterPerByte)
{
    // Each byte is taken as a Latin-1 code point and written as UTF-8. Bytes below 0x80 stay as
    // they are. 0xE9 becomes 0xC0|(0xE9>>6)=0xC3, then 0x80|(0xE9&0x3F)=0xA9.
    EXPECT_EQ(StoredTextFromBytes("A\x01\x7F"), "A\x01\x7F");
    EXPECT_EQ(StoredTextFromBytes("\x80\xE9\xFF"), "\xC2\x80\xC3\xA9\xC3\xBF");

    std::string everyByte;
    // The loop starts at 1, so the zero byte is not part of this round trip.
    for (int value = 1; value <= 255; ++value)
        everyByte += static_cast<char>(value);
    EXPECT_EQ(BytesFromStoredText(StoredTextFromBytes(everyByte)), everyByte);
}

TEST(StoredText, RefusesTextThatNoRecordCanBe)
{
    // The decoder accepts only code points up to U+00FF, each in its shortest UTF-8 form. Anything
    // else gives nullopt, not a partial result.
    EXPECT_EQ(BytesFromStoredText("\xE2\x82\xAC"), std::nullopt); // U+20AC, above U+00FF
    EXPECT_EQ(BytesFromStoredText("ab\xC3"), std::nullopt);       // cut short
    EXPECT_EQ(BytesFromStoredText("\xC3\x41"), std::nullopt);     // no continuation byte
    // 0xC1 0xBF would decode to (1<<6)|0x3F = 0x7F, which needs only one byte, so the two-byte
    // form is refused.
    EXPECT_EQ(BytesFromStoredText("\xC1\xBF"), std::nullopt);     // over-long form of '\x7F'
}

TEST(SampleRecord, RoundTripsAnyPathWithoutABar)
{
    // These paths hold characters beyond Latin-1 and the control bytes 0x01 and 0x7F, so the
    // record must carry arbitrary UTF-8 bytes through its one-character-per-byte storage.
    const Paths paths{"/opt/plexaroute/Samples/swiss-rail-stations.kml",
                      "/home/jürgen/Zürich Hauptbahnhof/Samples/a.kml", "/home/юлия/程序/Samples/Ñuñoa.kml",
                      "/tmp/x\x01y\x7F/Samples/b.kml"};
    EXPECT_EQ(ReadSampleText(RecordSampleText(paths)), paths);
}

TEST(SampleRecord, StoresOneCharacterPerByteOfThePlainList)
{
    const std::string path = "/home/zoë/Samples/é.kml";
    // The stored text decodes to exactly one byte per byte of the UTF-8 path, none of them zero.
    // Here ë and é are two bytes each.
    const std::optional<std::string> bytes = BytesFromStoredText(RecordSampleText({path}));
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->size(), path.size());
    EXPECT_EQ(bytes->find('\0'), std::string::npos);
}

TEST(SampleRecord, LeavesOutAPathWithABar)
{
    EXPECT_EQ(ReadSampleText(RecordSampleText({"/s/a.kml", "/s/b|c.kml", "/s/d.kml"})),
              (Paths{"/s/a.kml", "/s/d.kml"}));
}

TEST(SampleRecord, AnEmptyOrForeignValueNamesNoPath)
{
    // An empty value, or one that is not valid stored text (U+20AC is above U+00FF), reads as no
    // paths instead of failing.
    EXPECT_EQ(RecordSampleText({}), "");
    EXPECT_EQ(ReadSampleText(""), Paths{});
    EXPECT_EQ(ReadSampleText("\xE2\x82\xAC"), Paths{});
}

} // namespace
