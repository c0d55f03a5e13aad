// SPDX-License-Identifier: MIT
#include "convert_file.h"
#include "failing_byte_sink.h"
#include "flattener.h"
#include "temp_folder.h"

#include <gtest/gtest.h>
#include <string>

using namespace plexaroute;
using plexaroute::testing::FailingByteSink;
using plexaroute::testing::ReadFile;
using plexaroute::testing::TempFolder;

namespace {

// UTF-16 of text made of characters below U+10000, from its UTF-8.
std::string Utf16(std::string_view utf8, bool bigEndian)
{
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : 3;
        unsigned codePoint = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            codePoint = (codePoint << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        }
        const char high = static_cast<char>(codePoint >> 8), low = static_cast<char>(codePoint & 0xFF);
        out += bigEndian ? std::string{high, low} : std::string{low, high};
        i += length;
    }
    return out;
}

struct InputCase
{
    const char* name;
    std::string document;
    const char* expected; // UTF-8 lines
};

class InputEncodings : public ::testing::TestWithParam<InputCase>
{
};

TEST_P(InputEncodings, AreReadAsDeclared)
{
    std::string output;
    const ConversionResult result = FlattenString(GetParam().document, ",", output);
    ASSERT_TRUE(result) << result.description;
    EXPECT_EQ(output, GetParam().expected);
}

const std::string kUtf16Document = "<?xml version=\"1.0\" encoding=\"UTF-16\"?><a>Zürich €</a>";

INSTANTIATE_TEST_SUITE_P(
    Table, InputEncodings,
    ::testing::Values(
        InputCase{"Utf8", "<a>Zürich €</a>", "a,Zürich €\r\n"},
        InputCase{"Utf8WithBom", "\xEF\xBB\xBF<a>Zürich €</a>", "a,Zürich €\r\n"},
        InputCase{"Utf16LittleEndian", "\xFF\xFE" + Utf16(kUtf16Document, false), "a,Zürich €\r\n"},
        InputCase{"Utf16BigEndian", "\xFE\xFF" + Utf16(kUtf16Document, true), "a,Zürich €\r\n"},
        InputCase{"Latin1", "<?xml version='1.0' encoding='ISO-8859-1'?><a>Z\xFCrich</a>", "a,Zürich\r\n"},
        InputCase{"Windows1252", "<?xml version='1.0' encoding='windows-1252'?><a>Z\xFCrich \x80</a>",
                  "a,Zürich €\r\n"},
        InputCase{"ShiftJis", "<?xml version='1.0' encoding='Shift_JIS'?><a>\x93\xFA\x96\x7B</a>", "a,日本\r\n"},
        InputCase{"EucJp", "<?xml version='1.0' encoding='EUC-JP'?><a>\xC6\xFC\xCB\xDC</a>", "a,日本\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

struct OutputCase
{
    const char* name;
    const char* document;
    OutputEncoding encoding;
    const char* expected; // bytes of the file
};

class OutputEncodings : public ::testing::TestWithParam<OutputCase>
{
};

TEST_P(OutputEncodings, WriteExactlyTheCharacters)
{
    TempFolder folder;
    const std::string input = folder.write("in.kml", GetParam().document);
    ASSERT_TRUE(ConvertFile(input, folder.file("in.csv"), {",", GetParam().encoding}));
    EXPECT_EQ(ReadFile(folder.file("in.csv")), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, OutputEncodings,
    ::testing::Values(OutputCase{"Windows1252", "<a>Zürich € Œ ™ ÿ</a>", OutputEncoding::Windows1252,
                                 "a,Z\xFCrich \x80 \x8C \x99 \xFF\r\n"},
                      OutputCase{"Utf8WithoutBom", "<a>Zürich 中</a>", OutputEncoding::Utf8, "a,Zürich 中\r\n"},
                      // A path cut back after a plain line, then grown by a name that is not ASCII, its line
                      // longer than the path shown plain before.
                      OutputCase{"Windows1252NameAfterPlainPath",
                                 "<a><bbbbbbbbbb>x</bbbbbbbbbb><é>yyyyyyyyyyyyyyyy</é></a>",
                                 OutputEncoding::Windows1252, "a,bbbbbbbbbb,x\r\na,\xE9,yyyyyyyyyyyyyyyy\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OutputEncodings, UnrepresentableCharacterFailsNamingItAndItsLine)
{
    TempFolder folder;
    // U+0081 is one of the five bytes windows-1252 leaves undefined.
    const std::string input = folder.write("in.kml", "<a><b>ok</b><c>x\u4E2D</c><d>\u0081</d></a>");
    const std::string output = folder.write("in.csv", "earlier");
    const ConversionResult result = ConvertFile(input, output, {});
    EXPECT_EQ(result.status, ConversionStatus::WriteError);
    EXPECT_EQ(result.description, "Cannot write " + output +
                                      ": The character \"\u4E2D\" (U+4E2D) cannot be written in windows-1252; "
                                      "choose UTF-8 to write it. It comes from output line 2: a,c,x\u4E2D");
    EXPECT_EQ(ReadFile(output), "earlier");
    EXPECT_EQ(folder.listing(), "in.csv in.kml");
}

// A line is handed over as a list of pieces, or as the pieces themselves as the flattened lines do,
// its first `asciiBytes` bytes said to be ASCII.
template <class... Pieces> void WriteLine(EncodingLineSink& sink, bool asList, std::size_t asciiBytes, Pieces... pieces)
{
    if (asList) {
        sink.line({std::string_view(pieces)...}, LineKind::Text);
    } else {
        sink.writeLine(LineKind::Text, {asciiBytes}, std::string_view(pieces)...);
    }
}

// A line is checked eight bytes at a time and encoded in place from its first non-ASCII byte:
// characters on either side of a word's edge, in any piece, after others already encoded.
TEST(OutputEncodings, Windows1252AtEveryOffsetOfAWord)
{
    for (const bool asList : {true, false}) {
        for (std::size_t offset = 0; offset <= 17; ++offset) {
            const std::string before(offset, 'x');
            FailingByteSink bytes(1 << 20);
            EncodingLineSink sink(bytes, OutputEncoding::Windows1252);
            WriteLine(sink, asList, offset, before, "\u00E9", "y\u20AC", "\r\n");
            sink.flush();
            EXPECT_EQ(bytes.written(), before + "\xE9y\x80\r\n") << "offset " << offset << ", list " << asList;
        }
    }
    FailingByteSink bytes(1 << 20);
    EncodingLineSink sink(bytes, OutputEncoding::Windows1252);
    sink.line({"\u00E9", "\r\n"}, LineKind::Text); // shorter than a word
    sink.flush();
    EXPECT_EQ(bytes.written(), "\xE9\r\n");
}

// The flattened lines skip the check of a path that an earlier line has shown to need no encoding.
TEST(OutputEncodings, LineWrittenFromItsPiecesSaysWhetherItNeededEncoding)
{
    struct Case
    {
        OutputEncoding encoding;
        std::string_view value;
        bool plain;
    };
    for (const Case& c : {Case{OutputEncoding::Windows1252, "plain text", true},
                          Case{OutputEncoding::Windows1252, "caf\u00E9 au lait", false},
                          Case{OutputEncoding::Utf8, "caf\u00E9 au lait", true}}) {
        FailingByteSink bytes(1 << 20);
        EncodingLineSink sink(bytes, c.encoding);
        EXPECT_EQ(sink.writeLine(LineKind::Text, {4}, std::string_view("a,b,"), c.value, std::string_view("\r\n")),
                  c.plain)
            << c.value;
    }
}

TEST(OutputEncodings, UnrepresentableCharacterAtEveryOffsetOfAWordIsNamed)
{
    for (const bool asList : {true, false}) {
        for (std::size_t offset = 0; offset <= 17; ++offset) {
            const std::string before = "\u00E9" + std::string(offset, 'x');
            FailingByteSink bytes(1 << 20);
            EncodingLineSink sink(bytes, OutputEncoding::Windows1252);
            try {
                WriteLine(sink, asList, 2, "a,", before, "\u4E2Dz", "\r\n");
                ADD_FAILURE() << "offset " << offset << ", list " << asList << ": no failure";
            } catch (const WriteFailure& e) {
                EXPECT_EQ(std::string(e.what()), "The character \"\u4E2D\" (U+4E2D) cannot be written in windows-1252; "
                                                 "choose UTF-8 to write it. It comes from output line 1: a," +
                                                     before + "\u4E2Dz")
                    << "offset " << offset << ", list " << asList;
            }
        }
    }
}

// The command line takes the delimiter as bytes; one that is not UTF-8 fails the file with its byte named.
TEST(OutputEncodings, DelimiterThatIsNotUtf8IsNamedByItsByte)
{
    FailingByteSink bytes(1 << 20);
    EncodingLineSink sink(bytes, OutputEncoding::Windows1252);
    try {
        sink.line({"a", "\xE9", "z\r\n"}, LineKind::Text);
        ADD_FAILURE() << "no failure";
    } catch (const WriteFailure& e) {
        EXPECT_EQ(std::string(e.what()), "The character \"\xE9\" (byte 0xE9, not UTF-8) cannot be written in "
                                         "windows-1252; choose UTF-8 to write it. It comes from output line 1: a\xE9z");
    }
}

} // namespace
