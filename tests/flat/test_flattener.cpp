// SPDX-License-Identifier: MIT
#include "flattener.h"
#include "trickle_source.h"

#include <gtest/gtest.h>
#include <string>

using namespace plexaroute;
using plexaroute::testing::TrickleSource;

namespace {

// A failed conversion adds a non-fatal test failure showing its description, yet the output
// gathered so far is still returned for comparison.
std::string Flatten(std::string_view document, std::string_view delimiter = ",")
{
    std::string output;
    const ConversionResult result = FlattenString(document, delimiter, output);
    EXPECT_TRUE(result) << result.description;
    return output;
}

// The document holds an XML declaration, a CDATA section, a comment, an attribute and an empty
// element, so one conversion exercises each kind of node.
constexpr const char* kTrip = R"(<?xml version="1.0" encoding="UTF-8"?>
<kml>
  <Document>
    <name>Trip</name>
    <Placemark>
      <name>Start</name>
      <description><![CDATA[<b>Hello</b>]]></description>
      <!--first stop-->
      <Point>
        <coordinates>-122.08,37.42,0</coordinates>
      </Point>
    </Placemark>
    <Folder id="f1"/>
  </Document>
</kml>
)";

struct FlattenCase
{
    // The name becomes the test's suffix through the lambda given to INSTANTIATE_TEST_SUITE_P.
    const char* name;
    const char* document;
    const char* delimiter;
    const char* expected;
};

class FlattenLines : public ::testing::TestWithParam<FlattenCase>
{
};

TEST_P(FlattenLines, GiveTheExpectedBytes)
{
    EXPECT_EQ(Flatten(GetParam().document, GetParam().delimiter), GetParam().expected);
}

// Each line is the element path joined by the delimiter, then the value, then CR LF. An element
// whose content is only blank text gives an empty value after a trailing delimiter, and attributes
// never appear. In the carriage-return case, the decoded text "1&#13;2&&#13;#13;3\r4" loses each
// literal "&#13;" once, which leaves "12&#13;3\r4". A real carriage return is kept.
INSTANTIATE_TEST_SUITE_P(
    Table, FlattenLines,
    ::testing::Values(
        FlattenCase{"Trip", kTrip, ",",
                    "kml,Document,name,Trip\r\n"
                    "kml,Document,Placemark,name,Start\r\n"
                    "kml,Document,Placemark,description,#cdata-section,<b>Hello</b>\r\n"
                    "kml,Document,Placemark,#comment,first stop\r\n"
                    "kml,Document,Placemark,Point,coordinates,-122.08,37.42,0\r\n"
                    "kml,Document,Folder,\r\n"},
        FlattenCase{"OwnDelimiter", "<kml><Document><name>Trip</name></Document></kml>", "; ",
                    "kml; Document; name; Trip\r\n"},
        FlattenCase{"MixedContentKeepsOrder", "<a>x<b>y</b>z</a>", ",", "a,x\r\na,b,y\r\na,z\r\n"},
        FlattenCase{"ChildlessRootGivesNothing", "<kml id='1'/>", ",", ""},
        FlattenCase{"EmptyElementsAndAttributes", "<a><b x='1'/><c></c><d>\n  </d></a>", ",",
                    "a,b,\r\na,c,\r\na,d,\r\n"},
        FlattenCase{"WhiteSpaceTextIsNoChild", "<a>\n <b> \t</b>\n</a>", ",", "a,b,\r\n"},
        FlattenCase{"PrefixedNames", "<kml xmlns:gx='urn:gx'><gx:Track><gx:coord>1 2</gx:coord></gx:Track></kml>", ",",
                    "kml,gx:Track,gx:coord,1 2\r\n"},
        FlattenCase{"UndeclaredPrefixStillLoads", "<kml><gx:Track/></kml>", ",", "kml,gx:Track,\r\n"},
        FlattenCase{"CommentsAndInstructions", "<!--out--><?out x?><a><!--in--><?pi some data?><?bare?></a><!--out-->",
                    ",", "a,#comment,in\r\na,pi,some data\r\na,bare,\r\n"},
        FlattenCase{"CdataKeepsEverything", "<a><![CDATA[x&#13;y]]><![CDATA[]]><![CDATA[p]]></a>", ",",
                    "a,#cdata-section,x&#13;y\r\na,#cdata-section,\r\na,#cdata-section,p\r\n"},
        FlattenCase{"TextLosesLiteralCarriageReturnReferences", "<a>1&amp;#13;2&amp;&amp;#13;#13;3&#13;4</a>", ",",
                    "a,12&#13;3\r4\r\n"},
        FlattenCase{"ValuesAreNeitherQuotedNorEscaped", "<a>x,\"y\"\nz &lt;&gt;</a>", ",", "a,x,\"y\"\nz <>\r\n"},
        FlattenCase{"EntitiesJoinTheirText",
                    "<!DOCTYPE a [<!ENTITY t 'tx'><!ENTITY e '<b>in</b>'>]><a>1&t;2&e;&e;3&#x41;</a>", ",",
                    "a,1tx2\r\na,b,in\r\na,b,in\r\na,3A\r\n"},
        FlattenCase{"DelimiterInsideNamesKeepsThePath", "<a:b xmlns:a='u'><a:c>1</a:c><d>2</d></a:b>", ":",
                    "a:b:a:c:1\r\na:b:d:2\r\n"},
        FlattenCase{"EmptyDelimiterKeepsThePath", "<a><b>1</b><c>2</c></a>", "", "ab1\r\nac2\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Runs of eight spaces are skipped at once in the test for blank text: a value that ends, or holds
// a tab or another character, on either side of such a run is still told apart.
TEST(Flattener, BlankTextAtEveryLengthAroundEightSpaces)
{
    // Lengths 0 to 17 cover runs shorter than, equal to and past one and two eight-space steps.
    // Values without 'x' count as blank even with a tab or a leading newline, while the others are
    // kept whole, spaces included.
    for (std::size_t spaces = 0; spaces <= 17; ++spaces) {
        const std::string run(spaces, ' ');
        for (const std::string& value : {run, run + "\t", "\n" + run, run + "x", "x" + run, run + "x" + run}) {
            const bool blank = value.find('x') == std::string::npos;
            EXPECT_EQ(Flatten("<a><b>" + value + "</b></a>"), blank ? "a,b,\r\n" : "a,b," + value + "\r\n")
                << spaces << " spaces";
        }
    }
}

// A long run of white space is set aside out of memory while it may still be dropped: dropped when
// the node ends, put back in front of the value when other text follows, whether that comes soon
// or after more than the run kept in memory; and each run starts afresh.
TEST(Flattener, LongBlankRunsAreDroppedOrKeptWhole)
{
    // A run is 3 MiB of spaces, a newline and a tab, then 1 MiB of spaces. It is dropped in b,
    // kept in front of "x" in c and in d (with 2 MiB more after), and dropped before the child f
    // in e, where "z" then forms its own line.
    const std::string blanks = std::string(3 << 20, ' ') + "\n\t" + std::string(1 << 20, ' ');
    const std::string tail(2 << 20, 'y');
    const std::string document = "<a><b>" + blanks + "</b><c>" + blanks + "x</c><d>" + blanks + "x" + tail + "</d><e>" +
                                 blanks + "<f/>" + "z</e><g> </g></a>";
    const std::string expected =
        "a,b,\r\na,c," + blanks + "x\r\na,d," + blanks + "x" + tail + "\r\na,e,f,\r\n" + "a,e,z\r\na,g,\r\n";
    EXPECT_EQ(Flatten(document), expected);
    std::string output;
    // The same document is read through TrickleSource with 4096 as its argument, as the
    // byte-at-a-time test passes 1, and must give the same lines as the whole-string path.
    StringLineSink sink(output);
    TrickleSource input(document, 4096);
    ASSERT_TRUE(FlattenSource(input, sink, ","));
    EXPECT_EQ(output, expected);
}

TEST(Flattener, ReadOneByteAtATimeGivesTheSameLines)
{
    std::string output;
    StringLineSink sink(output);
    TrickleSource input(kTrip, 1);
    ASSERT_TRUE(FlattenSource(input, sink, ","));
    EXPECT_EQ(output, Flatten(kTrip));
}

// A long section reaches the lines as one node even when it holds "<![CDATA[", which a reader that
// looked for the start of a section in the bytes before a block took for a second section; two
// adjacent sections stay two.
TEST(Flattener, LongCdataDeliveredInBlocksIsOneNode)
{
    // The literal "<![CDATA[" sits 291 bytes into the section's content, followed by 400000 bytes,
    // so the content spans many reads yet must come out as one line.
    const std::string value = std::string(291, 'x') + "<![CDATA[" + std::string(400000, 'y');
    EXPECT_EQ(Flatten("<a><![CDATA[" + value + "]]><![CDATA[w]]></a>"),
              "a,#cdata-section," + value + "\r\na,#cdata-section,w\r\n");
}

const std::string kDtd = "<!DOCTYPE a [<!ENTITY e 'v'>]>\n";

struct MalformedCase
{
    const char* name;
    std::string document;
    // The reason is compared exactly, including the trailing newline that the parser's message
    // carries.
    const char* reason;
    long line;
    long column;
};

class MalformedInput : public ::testing::TestWithParam<MalformedCase>
{
};

TEST_P(MalformedInput, IsReportedWithReasonLineAndPosition)
{
    std::string output;
    const ConversionResult result = FlattenString(GetParam().document, ",", output);
    EXPECT_EQ(result.status, ConversionStatus::ParseError);
    EXPECT_EQ(result.description, GetParam().reason);
    EXPECT_EQ(result.line, GetParam().line);
    EXPECT_EQ(result.column, GetParam().column);
}

// In NulByteAfterTheRoot, "<a>x</a>" fills columns 1 to 8, so the NUL is reported at column 9; in
// the Latin-1 case, the 43-byte declaration, "<a>", the one byte 0xE9 and "</a>" put the NUL at
// column 52.
INSTANTIATE_TEST_SUITE_P(
    Table, MalformedInput,
    ::testing::Values(
        MalformedCase{"TagMismatch", "<a>\n<b></a>", "Opening and ending tag mismatch: b line 2 and a\n", 2, 8},
        MalformedCase{"Empty", "", "Document is empty\n", 1, 1},
        MalformedCase{"UndeclaredEntity", "<a>&nope;</a>", "Entity 'nope' not defined\n", 1, 10},
        MalformedCase{"ExternalEntityIsNeverRead", "<!DOCTYPE a [<!ENTITY e SYSTEM '/etc/hostname'>]><a>&e;</a>",
                      "External entity 'e' is not loaded\n", 1, 56},
        MalformedCase{"BytesNotInTheDeclaredEncoding", "<?xml version='1.0' encoding='SHIFT_JIS'?><a>\x81</a>",
                      "Input conversion failed: the bytes do not match the "
                      "declared encoding\n",
                      1, 46},
        // Read by libxml2 for their document type: an undeclared entity where every declaration was
        // read is fatal, and so is content after the root, also behind a NUL byte (which libxml2 2.9
        // takes for the end of its input, reporting success).
        MalformedCase{"UndeclaredEntityWithADocumentType", kDtd + "<a>&f;</a>", "Entity 'f' not defined\n", 2, 7},
        MalformedCase{"ContentAfterTheRoot", kDtd + "<a>x</a><b/>", "Extra content at the end of the document\n", 2, 9},
        MalformedCase{"NulByteAfterTheRoot", kDtd + "<a>x</a>" + std::string(1, '\0') + "<<<garbage",
                      "Extra content at the end of the document\n", 2, 9},
        MalformedCase{"NulByteAfterTrailingMisc", kDtd + "<a>x</a>\n<!--c-->" + std::string(1, '\0'),
                      "Extra content at the end of the document\n", 3, 9},
        // The bytes libxml2 consumed are counted in the document's encoding.
        MalformedCase{"NulByteAfterTheRootOfALatin1Document",
                      "<?xml version='1.0' encoding='ISO-8859-1'?><a>\xe9</a>" + std::string(1, '\0') + "x",
                      "Extra content at the end of the document\n", 1, 52}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ParseErrorMessage, HasTheFileReasonLineAndPosition)
{
    std::string output;
    const ConversionResult result = FlattenString("<a>\n<b></a>", ",", output);
    // The message is "Error reading" and the path, then "error:" and the description with its own
    // newline, then "Line:" and "position:", separated by CR LF and with no line end after the
    // position.
    EXPECT_EQ(ParseErrorMessage("/data/bad.kml", result), "Error reading /data/bad.kml\r\n"
                                                          "error:Opening and ending tag mismatch: b line 2 and a\n"
                                                          "\r\nLine:2\r\nposition:8");
}

TEST(ParserLimits, BillionLaughsIsRefused)
{
    // Ten levels of ten references each make l9 expand to 10^9 copies of "lol", about 3 GB.
    std::string document = "<!DOCTYPE z [<!ENTITY l0 'lol'>";
    for (int i = 1; i < 10; ++i) {
        document += "<!ENTITY l" + std::to_string(i) + " '";
        for (int j = 0; j < 10; ++j) {
            document += "&l" + std::to_string(i - 1) + ";";
        }
        document += "'>";
    }
    document += "]><z>&l9;</z>";
    std::string output;
    EXPECT_EQ(FlattenString(document, ",", output).status, ConversionStatus::ParseError);
    // The refusal must come before much output is written, not after a partial expansion.
    EXPECT_LT(output.size(), 1000u);
}

// One entity referenced many times: no nesting for libxml2 to catch, 100 MB from 200 KB.
TEST(ParserLimits, FlatEntityExpansionIsRefused)
{
    // 50000 references to a 2000-byte entity come to 100,000,000 bytes, far over five times the
    // document's size.
    std::string document = "<!DOCTYPE z [<!ENTITY a '" + std::string(2000, 'x') + "'>]><z>";
    for (int i = 0; i < 50000; ++i) {
        document += "&a;";
    }
    document += "</z>";
    std::string output;
    const ConversionResult result = FlattenString(document, ",", output);
    EXPECT_EQ(result.status, ConversionStatus::ParseError);
    EXPECT_EQ(result.description, "Entity expansion exceeds five times the size of the document\n");
    // Nothing at all is written, so the refusal happens before any line is produced.
    EXPECT_EQ(output, "");
}

TEST(ParserLimits, FiftyMegabyteValueConverts)
{
    const std::string value(50 << 20, 'v');
    std::string output;
    ASSERT_TRUE(FlattenString("<a><b>" + value + "</b></a>", ",", output));
    // The output is "a,b," (4 bytes), the value and CR LF (2 bytes), which is 6 bytes more than
    // the value.
    EXPECT_EQ(output.size(), value.size() + 6);
}

TEST(ParserLimits, MillionLevelsDeepConverts)
{
    // A million nested elements with no text give one line: "e," repeated a million times, an
    // empty value, then CR LF.
    constexpr int kDepth = 1000000;
    std::string document;
    for (int i = 0; i < kDepth; ++i) {
        document += "<e>";
    }
    for (int i = 0; i < kDepth; ++i) {
        document += "</e>";
    }
    std::string output;
    ASSERT_TRUE(FlattenString(document, ",", output));
    EXPECT_EQ(output.size(), 2u * kDepth + 2); // "e,e,...,e," and CR LF
}

TEST(ParserLimits, FiftyMegabyteCdataConvertsWhenNoEntityIsDeclared)
{
    const std::string value(50 << 20, 'c');
    std::string output;
    // With no DOCTYPE, a 50 MiB CDATA section converts whole, after the comment and b lines.
    ASSERT_TRUE(FlattenString("<a><!--x--><b>1</b><![CDATA[" + value + "]]></a>", ",", output));
    EXPECT_EQ(output, "a,#comment,x\r\na,b,1\r\na,#cdata-section," + value + "\r\n");
}

TEST(ParserLimits, HugeCdataInADocumentDeclaringEntitiesIsRefused)
{
    // A smaller 11 MiB section is refused once the document declares an entity, unlike the 50 MiB
    // section in the test before.
    const std::string value(11 << 20, 'c');
    std::string output;
    EXPECT_EQ(FlattenString("<!DOCTYPE a [<!ENTITY e 'v'>]><a><![CDATA[" + value + "]]></a>", ",", output).status,
              ConversionStatus::ParseError);
}

} // namespace
