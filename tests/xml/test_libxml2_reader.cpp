// SPDX-License-Identifier: MIT
// The behaviours of libxml2 the reader relies on, one test each, so that an upgrade that changes one
// fails here rather than in the output; and the reader's own handling of its input.
#include "attribute_count_guard.h"
#include "flattener.h"
#include "input_source.h"
#include "trickle_source.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>

using namespace plexaroute;
using plexaroute::testing::TrickleSource;

namespace {

// Gives the whole document, then fails instead of reporting its end.
class FailingAtTheEndSource : public MemorySource
{
public:
    using MemorySource::MemorySource;

protected:
    std::size_t readSome(std::span<char> buffer) override
    {
        const std::size_t count = MemorySource::readSome(buffer);
        if (count == 0) {
            throw InputFailure("Input/output error");
        }
        return count;
    }
};

ConversionResult FlattenFrom(InputSource& input, std::string& output)
{
    StringLineSink sink(output);
    return FlattenSource(input, sink, ",");
}

std::string Repeat(std::string_view text, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i) {
        out += text;
    }
    return out;
}

std::string Latin1(std::string_view utf8)
{
    std::string out;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        out += c == 0xC3 ? static_cast<char>(static_cast<unsigned char>(utf8[++i]) + 0x40) : utf8[i];
    }
    return out;
}

// Line ends: every CR LF and lone CR reaches the lines as one LF, in every kind of node, whatever
// the encoding and wherever the reads split the input. The value is long enough to span many of
// libxml2's reads, and its CR LF pairs fall at every offset modulo four.
struct LineEndCase
{
    const char* name;
    const char* element; // the node, with %s where the value goes
    const char* prefix;  // of the expected line
    bool latin1;
};

class LineEnds : public ::testing::TestWithParam<LineEndCase>
{
};

TEST_P(LineEnds, AreOneLineFeed)
{
    std::string value, expected;
    for (int i = 0; i < 3000; ++i) {
        value += "é\r\nx\rab\r\n" + std::string(static_cast<std::size_t>(i % 4), 'p');
        expected += "é\nx\nab\n" + std::string(static_cast<std::size_t>(i % 4), 'p');
    }
    std::string element = GetParam().element;
    element.replace(element.find("%s"), 2, value);
    std::string document = "<a>" + element + "</a>\r\n";
    if (GetParam().latin1) {
        document = "<?xml version='1.0' encoding='ISO-8859-1'?>\r\n" + Latin1(document);
    }
    for (const std::size_t piece : {std::size_t{1}, std::size_t{4093}, std::size_t{1} << 20}) {
        TrickleSource input(document, piece);
        std::string output;
        const ConversionResult result = FlattenFrom(input, output);
        ASSERT_TRUE(result) << result.description;
        EXPECT_EQ(output, GetParam().prefix + expected + "\r\n") << "reads of " << piece;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, LineEnds,
                         ::testing::Values(LineEndCase{"TextUtf8", "%s", "a,", false},
                                           LineEndCase{"CdataUtf8", "<![CDATA[%s]]>", "a,#cdata-section,", false},
                                           LineEndCase{"CommentUtf8", "<!--%s-->", "a,#comment,", false},
                                           LineEndCase{"PiUtf8", "<?pi %s?>", "a,pi,", false},
                                           LineEndCase{"TextLatin1", "%s", "a,", true},
                                           LineEndCase{"CdataLatin1", "<![CDATA[%s]]>", "a,#cdata-section,", true},
                                           LineEndCase{"CommentLatin1", "<!--%s-->", "a,#comment,", true},
                                           LineEndCase{"PiLatin1", "<?pi %s?>", "a,pi,", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LineEnds, ExampleOfAWindowsFile)
{
    std::string output;
    ASSERT_TRUE(FlattenString("<kml><P><d><![CDATA[one\r\ntwo]]></d><a>x\r\ny</a></P></kml>", ",", output));
    EXPECT_EQ(output, "kml,P,d,#cdata-section,one\ntwo\r\nkml,P,a,x\ny\r\n");
}

// A value longer than a chunk of the input, with CR LF pairs at every offset modulo three: one of
// them straddles each boundary between two reads, whatever their size.
TEST(LineEnds, PairsAcrossEveryReadBoundary)
{
    const std::string value = Repeat("x\r\n", 100000);
    for (const char* declaration : {"", "<?xml version='1.0' encoding='ISO-8859-1'?>"}) {
        for (std::size_t shift = 0; shift < 3; ++shift) {
            std::string output;
            ASSERT_TRUE(FlattenString(declaration + ("<a>" + std::string(shift, 'p')) + value + "</a>", ",", output));
            EXPECT_EQ(output, "a," + std::string(shift, 'p') + Repeat("x\n", 100000) + "\r\n") << declaration << shift;
        }
    }
}

// A byte-order mark split across reads, as a pipe may give it.
TEST(ShortReads, ByteOrderMarkOneByteAtATime)
{
    TrickleSource input("\xEF\xBB\xBF<a>v</a>", 1);
    std::string output;
    ASSERT_TRUE(FlattenFrom(input, output));
    EXPECT_EQ(output, "a,v\r\n");
}

// Every prefix of a document that ends before its root element closes is a parse error with a
// position.
TEST(TruncatedDocuments, EveryPrefixIsAParseErrorWithAPosition)
{
    const std::string document = "<?xml version='1.0'?>\n<!DOCTYPE kml [<!ENTITY e 'v'>]>\n<!--c-->"
                                 "<kml a='1'><D><n>T&e;&#65;</n><![CDATA[x]]><?p d?><!--m--><e/></D>\n</kml>";
    const std::size_t rootEnd = document.size();
    for (std::size_t length = 0; length < rootEnd; ++length) {
        std::string output;
        const ConversionResult result = FlattenString(document.substr(0, length), ",", output);
        EXPECT_EQ(result.status, ConversionStatus::ParseError) << length << " bytes";
        EXPECT_GT(result.line, 0) << length << " bytes";
        EXPECT_GT(result.column, 0) << length << " bytes";
    }
    std::string output;
    EXPECT_TRUE(FlattenString(document, ",", output));
}

// The limits that XML_PARSE_HUGE lifts: a document that declares no entities is read again with
// them lifted; one that declares an entity is refused with the first error libxml2 raised, and
// nothing after that error reaches the lines.
struct LimitCase
{
    const char* name;
    std::string node;       // crosses one of libxml2's default limits
    std::string expected;   // the lines when read with the limits lifted
    const char* firstError; // libxml2's message when the document declares an entity
};

class HugeOptionLimits : public ::testing::TestWithParam<LimitCase>
{
};

TEST_P(HugeOptionLimits, RetriedWithoutEntitiesRefusedWithThem)
{
    const std::string document = "<a><b>1</b>" + GetParam().node + "</a>";
    std::string output;
    const ConversionResult converted = FlattenString(document, ",", output);
    ASSERT_TRUE(converted) << converted.description;
    EXPECT_EQ(output, "a,b,1\r\n" + GetParam().expected);

    output.clear();
    const ConversionResult refused = FlattenString("<!DOCTYPE a [<!ENTITY e 'v'>]>" + document, ",", output);
    EXPECT_EQ(refused.status, ConversionStatus::ParseError);
    EXPECT_EQ(refused.description, GetParam().firstError);
    EXPECT_EQ(output, "a,b,1\r\n");
}

const std::string kLongName(300000, 'n');
const std::string kBigValue(11 << 20, 'c');

std::string Nested(int depth)
{
    std::string document;
    for (int i = 0; i < depth; ++i) {
        document += "<e>";
    }
    for (int i = 0; i < depth; ++i) {
        document += "</e>";
    }
    return document;
}

INSTANTIATE_TEST_SUITE_P(Table, HugeOptionLimits,
                         ::testing::Values(LimitCase{"LongName", "<" + kLongName + "/>", "a," + kLongName + ",\r\n",
                                                     "Name too long: NCName\n"},
                                           LimitCase{"LongPrefixedName", "<p:" + kLongName + " xmlns:p='u'/>",
                                                     "a,p:" + kLongName + ",\r\n", "Name too long: NCName\n"},
                                           LimitCase{"BigCdata", "<![CDATA[" + kBigValue + "]]>",
                                                     "a,#cdata-section," + kBigValue + "\r\n",
                                                     "CData section too big found\n"},
                                           LimitCase{"BigComment", "<!--" + kBigValue + "-->",
                                                     "a,#comment," + kBigValue + "\r\n", "Comment too big found"},
                                           LimitCase{"BigProcessingInstruction", "<?p " + kBigValue + "?>",
                                                     "a,p," + kBigValue + "\r\n", "PI p too big found"},
                                           LimitCase{"BigAttributeValue", "<c v='" + kBigValue + "'/>", "a,c,\r\n",
                                                     "AttValue length too long\n"},
                                           LimitCase{"DeeperThan256", Nested(300), "a," + Repeat("e,", 299) + "e,\r\n",
                                                     "Excessive depth in document: 256 use XML_PARSE_HUGE option\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The same error codes stand for real faults: the second reading reports them.
TEST(HugeOptionLimits, UnterminatedSectionIsReportedByTheSecondReading)
{
    std::string output;
    const ConversionResult result = FlattenString("<a><![CDATA[abc", ",", output);
    EXPECT_EQ(result.status, ConversionStatus::ParseError);
    EXPECT_THAT(result.description, ::testing::StartsWith("CData section not finished\n"));
}

// Only libxml2's fatal errors (well-formedness) refuse a document; a validity error or a warning
// does not, as in any reader that does not validate. Each of these documents was refused once.
struct ValidityCase
{
    const char* name;
    std::string document;
    const char* lines;
};

class ValidityErrors : public ::testing::TestWithParam<ValidityCase>
{
};

TEST_P(ValidityErrors, AreIgnored)
{
    std::string output;
    const ConversionResult result = FlattenString(GetParam().document, ",", output);
    EXPECT_TRUE(result) << result.description;
    EXPECT_EQ(output, GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ValidityErrors,
    ::testing::Values(
        ValidityCase{"RedefinedElement", "<!DOCTYPE a [<!ELEMENT a (#PCDATA)><!ELEMENT a (#PCDATA)>]><a>x</a>",
                     "a,x\r\n"},
        ValidityCase{"TwoIdAttributes", "<!DOCTYPE a [<!ATTLIST a i ID #IMPLIED j ID #IMPLIED>]><a>x</a>", "a,x\r\n"},
        ValidityCase{"InvalidAttributeDefault", "<!DOCTYPE a [<!ATTLIST a n NMTOKEN '#bad'>]><a>x</a>", "a,x\r\n"},
        ValidityCase{"UndeclaredEntityWithAnExternalSubset", "<!DOCTYPE a SYSTEM 'a.dtd'><a>&e;x<b>1</b></a>",
                     "a,x\r\na,b,1\r\n"},
        ValidityCase{"UndeclaredEntityAfterAnUnreadParameterEntity",
                     "<!DOCTYPE a [<!ENTITY % p SYSTEM 'p.ent'> %p;]><a>&e;x</a>", "a,x\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// libxml2 takes time by the square of an element's attributes, so a document it reads may give an
// element at most kMaxAttributes of them; equal signs and quotes anywhere else do not count. Every
// document is declared Latin-1, so that libxml2 reads it, not our own scanner.
std::string Attributes(std::size_t count)
{
    std::string attributes;
    for (std::size_t i = 0; i < count; ++i) {
        attributes += " a" + std::to_string(i) + "='v'";
    }
    return attributes;
}

struct AttributeCase
{
    const char* name;
    std::string content; // after the XML declaration and a line end
    bool refused;        // in the start tag of <b> on line 2
};

class AttributeLimit : public ::testing::TestWithParam<AttributeCase>
{
};

TEST_P(AttributeLimit, HoldsForStartTagsOnly)
{
    std::string output;
    const ConversionResult result =
        FlattenString("<?xml version='1.0' encoding='ISO-8859-1'?>\n" + GetParam().content, ",", output);
    if (GetParam().refused) {
        EXPECT_EQ(result.description, "An element has more than 50000 attributes\n");
        // Where libxml2 stopped, in the start tag.
        EXPECT_EQ(result.line, 2);
        EXPECT_GT(result.column, static_cast<long>(GetParam().content.find("<b") + 1));
    } else {
        EXPECT_TRUE(result) << result.description;
    }
}

const std::string kManyEquals = "<c " + std::string(kMaxAttributes + 1, '=');
const std::string kTrickyDocumentType = "<!DOCTYPE a [<!ENTITY e \"'>]\"><!-- ' ] > --><?p ' ] >?><!ELEMENT a ANY>]>";

INSTANTIATE_TEST_SUITE_P(
    Table, AttributeLimit,
    ::testing::Values(
        AttributeCase{"AtTheLimit", "<a><b" + Attributes(kMaxAttributes) + "/></a>", false},
        AttributeCase{"OverTheLimit", "<a><b" + Attributes(kMaxAttributes + 1) + "/></a>", true},
        AttributeCase{"EqualSignsInAValue",
                      "<a><b x='>" + kManyEquals.substr(1) + "' y=\">" + kManyEquals.substr(1) + "\"/></a>", false},
        AttributeCase{"EqualSignsInText", "<a>" + std::string(kMaxAttributes + 1, '=') + "</a>", false},
        AttributeCase{"EqualSignsInAComment", "<a><!--" + kManyEquals + "--></a>", false},
        AttributeCase{"EqualSignsInAProcessingInstruction", "<a><?p " + kManyEquals + "?></a>", false},
        AttributeCase{"EqualSignsInCdata", "<a><![CDATA[" + kManyEquals + "]]></a>", false},
        AttributeCase{"EqualSignsInTheDocumentType",
                      "<!DOCTYPE a [<!ENTITY e '" + kManyEquals + "'><!--" + kManyEquals + "-->]><a/>", false},
        AttributeCase{"AfterATrickyDocumentType",
                      kTrickyDocumentType + "<a><b" + Attributes(kMaxAttributes + 1) + "/></a>", true},
        AttributeCase{"AfterEndTagsAndComments",
                      "<a><!-- <c --><?p <c?><![CDATA[<c]]><c></c><b" + Attributes(kMaxAttributes + 1) + "/></a>",
                      true}),
    [](const auto& info) { return std::string(info.param.name); });

// A read that fails after the last byte: libxml2 takes the failure for the end of the input, so the
// reader reports it itself.
TEST(InputFailures, FailureAfterTheLastByteDecidesTheResult)
{
    FailingAtTheEndSource input("<a>v</a>");
    std::string output;
    const ConversionResult result = FlattenFrom(input, output);
    EXPECT_EQ(result.status, ConversionStatus::ParseError);
    EXPECT_EQ(result.description, "Input/output error");
    EXPECT_EQ(result.line, 0);
}

} // namespace
