// SPDX-License-Identifier: MIT
// The behaviours of libxml2 the reader relies on, one test each, so that an upgrade that changes one
// fails here rather than in the output; and the reader's own handling of its input.
#include "attribute_count_guard.h"
#include "flattener.h"
#include "input_source.h"
#include "trickle_source.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <iconv.h>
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
// document declares an encoding other than UTF-8, so that libxml2 reads it, not our own scanner; the
// count follows the characters libxml2 decodes, whatever bytes carry them.
std::string Attributes(std::size_t count)
{
    std::string attributes;
    for (std::size_t i = 0; i < count; ++i) {
        attributes += " a" + std::to_string(i) + "='v'";
    }
    return attributes;
}

// An attribute list declaration of element b with `count` attributes declared with `presence`.
std::string AttributeList(std::size_t count, const std::string& presence)
{
    std::string declaration = "<!ATTLIST b";
    for (std::size_t i = 0; i < count; ++i) {
        declaration += " a" + std::to_string(i) + " CDATA " + presence;
    }
    return declaration + ">";
}

// `utf8` in the encoding iconv knows as `encoding`.
std::string Encode(const char* encoding, std::string_view utf8)
{
    const iconv_t converter = iconv_open(encoding, "UTF-8");
    EXPECT_NE(converter, reinterpret_cast<iconv_t>(-1)) << encoding;
    std::string out(utf8.size() * 4 + 16, '\0');
    std::string in(utf8);
    char* from = in.data();
    char* to = out.data();
    std::size_t fromLeft = in.size(), toLeft = out.size();
    EXPECT_NE(iconv(converter, &from, &fromLeft, &to, &toLeft), static_cast<std::size_t>(-1)) << encoding;
    iconv(converter, nullptr, nullptr, &to, &toLeft); // back to the initial shift state
    iconv_close(converter);
    out.resize(out.size() - toLeft);
    return out;
}

// How a document is written: its XML declaration names `declared`, and its bytes are in `written`
// (iconv's name), after `byteOrderMark`. With `asciiDeclaration` the declaration is ASCII up to the
// end of the name, where libxml2 starts decoding by it.
struct DocumentEncoding
{
    const char* declared;
    const char* written;
    std::string_view byteOrderMark = "";
    bool asciiDeclaration = false;
};

std::string Document(const DocumentEncoding& encoding, const std::string& content)
{
    const std::string declaration = std::string("<?xml version='1.0' encoding='") + encoding.declared + "'";
    const std::string rest = "?>\n" + content;
    return encoding.asciiDeclaration
               ? declaration + Encode(encoding.written, rest)
               : std::string(encoding.byteOrderMark) + Encode(encoding.written, declaration + rest);
}

const DocumentEncoding kLatin1{"ISO-8859-1", "ISO-8859-1"};
// "•" is the bytes 0x22 0x20 or 0x20 0x22: a quote to a reader of bytes.
const DocumentEncoding kUtf16Le{"UTF-16", "UTF-16LE"};
const DocumentEncoding kUtf16BeWithAMark{"UTF-16", "UTF-16BE", "\xFE\xFF"};
const DocumentEncoding kUcs4Be{"UCS-4", "UCS-4BE"};
// Every "<", "=" and quote is a run of letters and digits.
const DocumentEncoding kUtf7{"UTF-7", "UTF-7", "", true};
const DocumentEncoding kEbcdic{"IBM037", "IBM037"};
const DocumentEncoding kEbcdicAfterAnAsciiDeclaration{"IBM037", "IBM037", "", true};
// Two-byte characters whose second byte is "[": a reader of bytes takes it for an internal subset.
const DocumentEncoding kShiftJis{"Shift_JIS", "SHIFT_JIS"};
const DocumentEncoding kBig5{"Big5", "BIG5"};
// "\u25C6" is ESC $ B 0x22 0x21 ESC ( B: a quote between two shifts.
const DocumentEncoding kIso2022Jp{"ISO-2022-JP", "ISO-2022-JP"};
// Other names for the decoders the first bytes chose: libxml2 switches to one that decodes alike.
const DocumentEncoding kUtf16LeDeclaredUcs2{"UCS-2LE", "UTF-16LE"};
const DocumentEncoding kUtf16BeWithAMarkDeclaredUcs2{"ISO-10646-UCS-2", "UTF-16BE", "\xFE\xFF"};
// libxml2 would switch from UTF-16LE to UTF-16BE part-way through what it has decoded.
const DocumentEncoding kUtf16LeDeclaredBigEndian{"UTF-16BE", "UTF-16LE"};

constexpr const char* kTooManyAttributes = "An element has more than 50000 attributes\n";
constexpr const char* kTooManyDefaults =
    "The document type gives element b more than 1000 attributes with a default value\n";

struct AttributeCase
{
    const char* name;
    std::string content; // after the XML declaration and a line end
    const char* refusal; // the description, or nullptr when the document converts
    DocumentEncoding encoding = kLatin1;
};

class AttributeLimit : public ::testing::TestWithParam<AttributeCase>
{
};

TEST_P(AttributeLimit, HoldsForStartTagsOnly)
{
    std::string output;
    const ConversionResult result = FlattenString(Document(GetParam().encoding, GetParam().content), ",", output);
    if (!GetParam().refusal) {
        EXPECT_TRUE(result) << result.description;
        return;
    }
    EXPECT_EQ(result.description, GetParam().refusal);
    if (GetParam().refusal == kTooManyAttributes) {
        // Where libxml2 stopped, in the start tag of <b> on line 2.
        EXPECT_EQ(result.line, 2);
        EXPECT_GT(result.column, static_cast<long>(GetParam().content.find("<b") + 1));
    }
}

const std::string kManyEquals = "<c " + std::string(kMaxAttributes + 1, '=');
const std::string kTrickyDocumentType = "<!DOCTYPE a [<!ENTITY e \"'>]\"><!-- ' ] > --><?p ' ] >?><!ELEMENT a ANY>]>";
// libxml2 reads an entity's text as content where it is referenced, and adds the defaults to each <b>.
std::string InAnEntity(std::size_t attributes)
{
    return "<!DOCTYPE a [<!ENTITY e \"<b" + Attributes(attributes) + "/>\">]><a>&e;</a>";
}
std::string WithDefaults(const std::string& attributeList)
{
    return "<!DOCTYPE a [" + attributeList + "]><a><b/><b/></a>";
}
std::string WithDefaultsFromAParameterEntity(const std::string& attributeList)
{
    return "<!DOCTYPE a [<!ENTITY % d \"" + attributeList + "\"> %d;]><a><b/></a>";
}
const std::string kOverTheLimitAfterAQuoteByte = "<a><b x=\"\u2022\"" + Attributes(kMaxAttributes) + "/></a>";

INSTANTIATE_TEST_SUITE_P(
    Table, AttributeLimit,
    ::testing::Values(
        AttributeCase{"AtTheLimit", "<a><b" + Attributes(kMaxAttributes) + "/></a>", nullptr},
        AttributeCase{"OverTheLimit", "<a><b" + Attributes(kMaxAttributes + 1) + "/></a>", kTooManyAttributes},
        AttributeCase{"EqualSignsInAValue",
                      "<a><b x='>" + kManyEquals.substr(1) + "' y=\">" + kManyEquals.substr(1) + "\"/></a>", nullptr},
        AttributeCase{"EqualSignsInText", "<a>" + std::string(kMaxAttributes + 1, '=') + "</a>", nullptr},
        AttributeCase{"EqualSignsInAComment", "<a><!--" + kManyEquals + "--></a>", nullptr},
        AttributeCase{"EqualSignsInAProcessingInstruction", "<a><?p " + kManyEquals + "?></a>", nullptr},
        AttributeCase{"EqualSignsInCdata", "<a><![CDATA[" + kManyEquals + "]]></a>", nullptr},
        AttributeCase{"EqualSignsInTheDocumentType",
                      "<!DOCTYPE a [<!ENTITY e '" + kManyEquals + "'><!--" + kManyEquals + "-->]><a/>", nullptr},
        AttributeCase{"AfterATrickyDocumentType",
                      kTrickyDocumentType + "<a><b" + Attributes(kMaxAttributes + 1) + "/></a>", kTooManyAttributes},
        AttributeCase{"AfterEndTagsAndComments",
                      "<a><!-- <c --><?p <c?><![CDATA[<c]]><c></c><b" + Attributes(kMaxAttributes + 1) + "/></a>",
                      kTooManyAttributes},
        AttributeCase{"InAnEntityAtTheLimit", InAnEntity(kMaxAttributes), nullptr},
        AttributeCase{"InAnEntityOverTheLimit", InAnEntity(kMaxAttributes + 1), kTooManyAttributes},
        AttributeCase{"DefaultsAtTheLimit", WithDefaults(AttributeList(kMaxDefaultAttributes, "''")), nullptr},
        AttributeCase{"DefaultsOverTheLimit", WithDefaults(AttributeList(kMaxDefaultAttributes + 1, "#FIXED ''")),
                      kTooManyDefaults},
        AttributeCase{"DefaultsFromAParameterEntityOverTheLimit",
                      WithDefaultsFromAParameterEntity(AttributeList(kMaxDefaultAttributes + 1, "''")),
                      kTooManyDefaults},
        AttributeCase{"ImpliedAndRequiredAreNoDefaults",
                      WithDefaults(AttributeList(kMaxDefaultAttributes, "#IMPLIED") +
                                   AttributeList(kMaxDefaultAttributes, "#REQUIRED")),
                      nullptr},
        AttributeCase{"Utf16LeAtTheLimit", "<a><b x=\"\u2022\"" + Attributes(kMaxAttributes - 1) + "/></a>", nullptr,
                      kUtf16Le},
        AttributeCase{"Utf16LeOverTheLimit", kOverTheLimitAfterAQuoteByte, kTooManyAttributes, kUtf16Le},
        AttributeCase{"Utf16BeOverTheLimit", kOverTheLimitAfterAQuoteByte, kTooManyAttributes, kUtf16BeWithAMark},
        AttributeCase{"Ucs4BeOverTheLimit", kOverTheLimitAfterAQuoteByte, kTooManyAttributes, kUcs4Be},
        AttributeCase{"Utf7OverTheLimit", "<a><b" + Attributes(kMaxAttributes + 1) + "/></a>", kTooManyAttributes,
                      kUtf7},
        AttributeCase{"EbcdicAfterAnAsciiDeclaration", "<a><b" + Attributes(kMaxAttributes + 1) + "/></a>",
                      kTooManyAttributes, kEbcdicAfterAnAsciiDeclaration},
        AttributeCase{"Ebcdic", "<a><b" + Attributes(kMaxAttributes + 1) + "/></a>",
                      "The document is in EBCDIC, which is not read\n", kEbcdic},
        AttributeCase{"ShiftJisOverTheLimit", "<!DOCTYPE \u30BC><a><b" + Attributes(kMaxAttributes + 1) + "/></a>",
                      kTooManyAttributes, kShiftJis},
        AttributeCase{"Big5OverTheLimit", "<!DOCTYPE \u4E45><a><b" + Attributes(kMaxAttributes + 1) + "/></a>",
                      kTooManyAttributes, kBig5},
        AttributeCase{"Iso2022JpOverTheLimit", "<a><b x=\"\u25C6\"" + Attributes(kMaxAttributes) + "/></a>",
                      kTooManyAttributes, kIso2022Jp},
        AttributeCase{"Utf16LeDeclaredUcs2", "<a><b x=\"\u2022\"/></a>", nullptr, kUtf16LeDeclaredUcs2},
        AttributeCase{"Utf16BeWithAMarkDeclaredUcs2", "<a><b x=\"\u2022\"/></a>", nullptr,
                      kUtf16BeWithAMarkDeclaredUcs2},
        AttributeCase{"DeclarationContradictsTheFirstBytes", "<a/>",
                      "The encoding declaration (UTF-16BE) contradicts the document's first bytes (UTF-16LE)\n",
                      kUtf16LeDeclaredBigEndian}),
    [](const auto& info) { return std::string(info.param.name); });

// libxml2 reads in pieces of its own choosing: the first bytes, the declaration, a character or a
// UTF-7 run split between two pieces is followed all the same.
TEST(AttributeCountGuard, FollowsTheEncodingAcrossPieces)
{
    struct Case
    {
        DocumentEncoding encoding;
        std::size_t attributes;
        std::size_t piece;
    };
    const Case cases[] = {{kLatin1, kMaxAttributes + 1, 1},
                          {kUtf16Le, kMaxAttributes + 1, 3},
                          {kUtf7, kMaxAttributes + 1, 1},
                          {kShiftJis, kMaxAttributes + 1, 1},
                          {kUtf7, kMaxAttributes, 1}};
    for (const Case& c : cases) {
        const std::string document = Document(c.encoding, "<a><b" + Attributes(c.attributes) + "/></a>");
        AttributeCountGuard guard;
        bool refused = false;
        for (std::size_t at = 0; at < document.size() && !refused; at += c.piece) {
            refused = !guard.scan(std::string_view(document).substr(at, c.piece));
        }
        EXPECT_EQ(refused, c.attributes > kMaxAttributes) << c.encoding.written << " in pieces of " << c.piece;
        EXPECT_EQ(guard.refusal(), refused ? kTooManyAttributes : "") << c.encoding.written;
    }
}

// The guard keeps the bytes of a declaration in UTF-16 until it names its encoding, so not without end.
TEST(AttributeCountGuard, RefusesADeclarationLongerThanItKeeps)
{
    const std::string document =
        Encode("UTF-16LE", "<?xml version='1.0'" + std::string(64 * 1024, ' ') + " encoding='UTF-16'?><a/>");
    AttributeCountGuard guard;
    bool refused = false;
    for (std::size_t at = 0; at < document.size() && !refused; at += 4000) {
        refused = !guard.scan(std::string_view(document).substr(at, 4000));
    }
    EXPECT_EQ(guard.refusal(), "The XML declaration is longer than 65536 bytes\n");
}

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
