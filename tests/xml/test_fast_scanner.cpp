// SPDX-License-Identifier: MIT
#include "encoding_line_sink.h"
#include "failing_byte_sink.h"
#include "fast_scanner.h"
#include "flat_lines.h"
#include "flattener.h"
#include "recording_events.h"
#include "temp_folder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace plexaroute;

namespace {

struct Scan
{
    bool taken;
    std::string record;
};

// Scans `document` fed in pieces of `piece` bytes (all at once when 0).
Scan ScanInPieces(std::string_view document, std::size_t piece = 0)
{
    std::string record;
    RecordingEvents events(record);
    FastScanner scanner(events);
    bool going = true;
    for (std::size_t at = 0; going && at < document.size(); at += piece ? piece : document.size()) {
        going = scanner.feed(document.substr(at, piece ? piece : document.size()));
    }
    const bool taken = going && scanner.finish();
    return {taken, events.record()};
}

// Whether our own scanner takes `document` when it reports to the flattened lines, which keep the
// open elements' names for it in their path, between delimiters of any length.
bool TakenForLines(std::string_view document, std::string_view delimiter)
{
    std::string lines;
    StringLineSink sink(lines);
    FlatLines flat(sink, delimiter);
    BasicFastScanner<FlatLines> scanner(flat);
    return scanner.feed(document) && scanner.finish();
}

// What libxml2 reports of `document`; empty when it refuses it.
std::string Libxml2Record(std::string_view document)
{
    bool taken = false;
    std::string record = RecordLibxml2Events(document, taken);
    return taken ? record : std::string();
}

struct ScanCase
{
    const char* name;
    std::string document;
    bool taken; // the scanner takes it (else it gives it back to libxml2)
};

std::ostream& operator<<(std::ostream& out, const ScanCase& c)
{
    return out << c.name;
}

class FastScannerCases : public ::testing::TestWithParam<ScanCase>
{
};

// A document the scanner takes gives libxml2's events, however it is cut into pieces; one it gives
// back is given back at any cut.
TEST_P(FastScannerCases, TakesWhatItShouldWithLibxml2sEvents)
{
    const ScanCase& c = GetParam();
    const Scan whole = ScanInPieces(c.document);
    EXPECT_EQ(whole.taken, c.taken);
    for (const std::size_t piece : {1, 2, 3, 7}) {
        const Scan cut = ScanInPieces(c.document, piece);
        EXPECT_EQ(cut.taken, whole.taken) << "pieces of " << piece;
        if (whole.taken) {
            EXPECT_EQ(cut.record, whole.record) << "pieces of " << piece;
        }
    }
    if (whole.taken) {
        EXPECT_EQ(whole.record, Libxml2Record(c.document));
    }
}

const std::string kBom = "\xEF\xBB\xBF";

INSTANTIATE_TEST_SUITE_P(
    Documents, FastScannerCases,
    ::testing::Values(
        // What it takes.
        ScanCase{"plain", "<a>x<b>y</b>z</a>", true},
        ScanCase{"declaration", "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone='yes'?>\n<a/>", true},
        ScanCase{"declaration_lower_case_encoding", "<?xml version = '1.0' encoding = 'utf-8' ?><a/>", true},
        ScanCase{"byte_order_mark", kBom + "<?xml version=\"1.0\"?><a>\xC3\xA9</a>", true},
        ScanCase{"byte_order_mark_only", kBom + "<a>x</a>", true},
        ScanCase{"misc_around_root", " <!--c--><?pi d?>\n<a/>\n<!--e--> <?f?>\r\n", true},
        ScanCase{"attributes", "<a x='1' y=\"it's\" z = \"&lt;&#x41;&#66;\tq\r\nr\rs\"/>", true},
        ScanCase{"namespaces", "<kml xmlns='u' xmlns:gx='v'><gx:Track gx:id='t' xml:lang='en'/></kml>", true},
        ScanCase{"undeclared_prefix", "<gx:a p:b='1'><gx:c/></gx:a>", true},
        ScanCase{"references", "<a>&amp;&lt;&gt;&quot;&apos;&#13;&#x10FFFF;&#0065;</a>", true},
        ScanCase{"line_ends", "<a>1\r\n2\r3\n4<!--5\r\n6\r7--><?p 8\r\n9\r?><![CDATA[a\r\nb\rc\r]]></a>", true},
        ScanCase{"cdata", "<a><![CDATA[<b>&amp;]]]]><![CDATA[]]><![CDATA[]]]></a>", true},
        ScanCase{"comment_and_pi_bodies", "<a><!----><!-- - --><?p?><?q  r ?><?s\t?></a>", true},
        ScanCase{"names", "<\xC3\xA9l\xC2\xB7-.9 _x='1'><\xF0\x90\x80\x80/></\xC3\xA9l\xC2\xB7-.9 >", true},
        ScanCase{"brackets_in_text", "<a>]]x]>]</a>", true}, ScanCase{"delete_character", "<a>\x7F</a>", true},
        ScanCase{"empty_attribute_value", "<a b=''/>", true},
        // What goes to libxml2: faults.
        ScanCase{"empty", "", false}, ScanCase{"blank", " \n", false}, ScanCase{"text_before_root", "x<a/>", false},
        ScanCase{"text_after_root", "<a/>x", false}, ScanCase{"second_root", "<a/><b/>", false},
        ScanCase{"unclosed", "<a><b></b>", false}, ScanCase{"mismatched", "<a></b>", false},
        ScanCase{"longer_end_name", "<a></ab>", false}, ScanCase{"nul", std::string("<a>\0</a>", 8), false},
        ScanCase{"control", "<a>\x01</a>", false}, ScanCase{"overlong", "<a>\xC0\xAF</a>", false},
        ScanCase{"surrogate", "<a>\xED\xA0\x80</a>", false},
        ScanCase{"beyond_unicode", "<a>\xF4\x90\x80\x80</a>", false},
        ScanCase{"noncharacter", "<a>\xEF\xBF\xBE</a>", false}, ScanCase{"truncated_sequence", "<a>\xC3</a>", false},
        ScanCase{"cdata_end_in_text", "<a>]]></a>", false}, ScanCase{"double_hyphen", "<a><!-- a -- b --></a>", false},
        ScanCase{"comment_ending_in_hyphen", "<a><!-- a ---></a>", false},
        ScanCase{"pi_without_blank", "<a><?p\"x\"?></a>", false}, ScanCase{"unknown_entity", "<a>&nbsp;</a>", false},
        ScanCase{"upper_case_hex", "<a>&#X41;</a>", false}, ScanCase{"reference_to_nul", "<a>&#0;</a>", false},
        ScanCase{"reference_to_surrogate", "<a>&#xD800;</a>", false},
        ScanCase{"reference_beyond_unicode", "<a>&#x110000;</a>", false},
        ScanCase{"reference_without_semicolon", "<a>&amp</a>", false},
        ScanCase{"bare_ampersand", "<a>a & b</a>", false}, ScanCase{"less_than_in_value", "<a b='<'/>", false},
        ScanCase{"duplicate_attribute", "<a b='1' b='2'/>", false},
        ScanCase{"no_blank_between_attributes", "<a b='1'c='2'/>", false},
        ScanCase{"unquoted_value", "<a b=1/>", false}, ScanCase{"name_start", "<1a/>", false},
        ScanCase{"non_ascii_name_start", "<\xC2\xB7/>", false},
        ScanCase{"declaration_not_at_start", " <?xml version='1.0'?><a/>", false},
        ScanCase{"declaration_without_version", "<?xml encoding='UTF-8'?><a/>", false},
        ScanCase{"space_before_slash", "<a/ >", false}, ScanCase{"cdata_outside_root", "<![CDATA[x]]><a/>", false},
        // What goes to libxml2: what it settles in its own way.
        ScanCase{"version_1_1", "<?xml version=\"1.1\"?><a/>", false},
        ScanCase{"latin1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xE9</a>", false},
        ScanCase{"utf16_byte_order_mark", "\xFF\xFE<\0a\0/\0>\0", false},
        ScanCase{"doctype", "<!DOCTYPE a><a/>", false}, ScanCase{"two_colons", "<a:b:c/>", false},
        ScanCase{"leading_colon", "<:a/>", false}, ScanCase{"trailing_colon", "<a: b='1'/>", false},
        ScanCase{"xmlns_prefix", "<xmlns:a/>", false},
        ScanCase{"same_local_name", "<a xmlns:p='u' xmlns:q='u' p:b='1' q:b='2'/>", false},
        ScanCase{"reserved_pi", "<a><?xml-stylesheet href='s'?></a>", false},
        ScanCase{"colon_in_pi", "<a><?p:q?></a>", false},
        ScanCase{"many_leading_zeros", "<a>&#x" + std::string(40, '0') + "41;</a>", false}),
    [](const auto& info) { return std::string(info.param.name); });

std::string Nested(std::size_t depth)
{
    std::string document;
    for (std::size_t i = 0; i < depth; ++i) {
        document += "<e>";
    }
    for (std::size_t i = 0; i < depth; ++i) {
        document += "</e>";
    }
    return document;
}

// Near libxml2's limits (which its huge option lifts) the document goes to libxml2, which decides.
TEST(FastScanner, GivesBackWhatComesNearLibxml2sLimits)
{
    EXPECT_TRUE(ScanInPieces(Nested(256)).taken);
    EXPECT_FALSE(ScanInPieces(Nested(257)).taken);
    EXPECT_TRUE(TakenForLines(Nested(256), ","));
    EXPECT_FALSE(TakenForLines(Nested(257), ","));
    // Built by appending, which GCC 12 does not mistake for an overlapping copy.
    const auto emptyElement = [](std::size_t nameLength) {
        return std::string("<").append(nameLength, 'n').append("/>");
    };
    EXPECT_TRUE(ScanInPieces(emptyElement(39'999)).taken);
    EXPECT_FALSE(ScanInPieces(emptyElement(40'000)).taken);
    // A value of `size` bytes in each kind of node that has one.
    const auto documents = [](std::size_t size) {
        const std::string value(size, 'v');
        return std::vector<std::string>{"<a><!--" + value + "--></a>", "<a><?p " + value + "?></a>",
                                        "<a><![CDATA[" + value + "]]></a>", "<a>" + value + "</a>",
                                        "<a b='" + value + "'/>"};
    };
    for (const std::string& document : documents(8'999'900)) {
        EXPECT_TRUE(ScanInPieces(document, 1 << 20).taken) << document.substr(0, 10);
    }
    for (const std::string& document : documents(9'000'001)) {
        EXPECT_FALSE(ScanInPieces(document, 1 << 20).taken) << document.substr(0, 10);
    }
}

// A document cut anywhere before its root element ends is never taken.
TEST(FastScanner, TakesNoTruncatedDocument)
{
    const std::string document = kBom + "<?xml version='1.0'?><!--c--><a x='1'>t&amp;<b/><![CDATA[d]]><?p q?></a>";
    ASSERT_TRUE(ScanInPieces(document).taken);
    const std::size_t rootEnd = document.rfind("</a>") + 4;
    for (std::size_t length = 0; length < rootEnd; ++length) {
        EXPECT_FALSE(ScanInPieces(document.substr(0, length)).taken) << length;
        EXPECT_FALSE(ScanInPieces(document.substr(0, length), 1).taken) << length;
    }
}

// An end tag is held against its start tag byte for byte, whatever the name's length: one byte
// changed anywhere gives the document back.
TEST(FastScanner, GivesBackAnEndTagThatDiffersInAnyByte)
{
    for (std::size_t length = 1; length <= 20; ++length) {
        std::string name;
        for (std::size_t i = 0; i < length; ++i) {
            name.push_back(static_cast<char>('a' + i));
        }
        EXPECT_TRUE(ScanInPieces("<r><" + name + "></" + name + "></r>").taken) << name;
        for (const std::string_view delimiter : {",", "::"}) {
            EXPECT_TRUE(TakenForLines("<r><p:" + name + "><" + name + "/></p:" + name + "></r>", delimiter)) << name;
        }
        for (std::size_t changed = 0; changed < length; ++changed) {
            std::string other = name;
            other[changed] = 'z';
            EXPECT_FALSE(ScanInPieces("<r><" + name + "></" + other + "></r>").taken) << name << " " << other;
            for (const std::string_view delimiter : {",", "::"}) {
                EXPECT_FALSE(TakenForLines("<r><p:" + name + "><" + name + "/></p:" + other + "></r>", delimiter))
                    << name << " " << other;
            }
        }
    }
}

// Long runs of text, CDATA and attribute values are skipped by vector loops (wider ones where the
// processor has them): a byte that needs a look is found wherever it falls in the run, with the
// result libxml2 gives.
TEST(FastScanner, FindsTheByteThatEndsALongRunWhereverItFalls)
{
    const std::string plain(300, 'x');
    for (const std::string special : {"&amp;", "\r\n", "\r", "\xC3\xA9", "\x01", "]]", "]", "<", "\"", "\t", "\r\n\r\n",
                                      "\r\r\n", "\r\n\r", "\xC3\xA9\r\n"}) {
        for (std::size_t at = 0; at <= plain.size(); at += 7) {
            const std::string run = plain.substr(0, at) + special + plain.substr(at);
            for (const std::string& document :
                 {"<r><a>" + run + "</a></r>", "<r><![CDATA[" + run + "]]></r>", "<r><a b=\"" + run + "\"/></r>"}) {
                std::string fast;
                std::string libxml2;
                const ConversionResult fastResult = FlattenString(document, ",", fast, XmlParser::Fast);
                const ConversionResult libxml2Result = FlattenString(document, ",", libxml2, XmlParser::Libxml2);
                EXPECT_EQ(fastResult.status, libxml2Result.status) << document;
                EXPECT_EQ(fastResult.description, libxml2Result.description) << document;
                EXPECT_EQ(fast, libxml2) << document;
            }
        }
    }
}

// Every sample file and every fixture gives the same result and the same bytes through both paths;
// the UTF-8 samples are taken by our own scanner.
TEST(FastScanner, SamplesAndFixturesConvertAlikeThroughBothPaths)
{
    int taken = 0;
    for (const char* folder : {PLEXAROUTE_SAMPLE_DATA_DIR, PLEXAROUTE_FUZZ_CORPUS_DIR}) {
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            const std::string document = plexaroute::testing::ReadFile(entry.path().string());
            std::string fast;
            std::string libxml2;
            const ConversionResult fastResult = FlattenString(document, ",", fast, XmlParser::Fast);
            const ConversionResult libxml2Result = FlattenString(document, ",", libxml2, XmlParser::Libxml2);
            EXPECT_EQ(fastResult.status, libxml2Result.status) << entry.path();
            EXPECT_EQ(fastResult.description, libxml2Result.description) << entry.path();
            EXPECT_EQ(fastResult.line, libxml2Result.line) << entry.path();
            EXPECT_EQ(fast, libxml2) << entry.path();
            taken += ScanInPieces(document).taken ? 1 : 0;
        }
    }
    EXPECT_GE(taken, 13);
}

// The fused pass (the encoder handed to FlattenSource as itself) writes and reports what the path
// through the virtual events and the virtual sink writes and reports: on every sample and fixture in
// both encodings, and when the output fails partway as a full disk or as memory running out (the
// failure then names the kind of line being written).
TEST(FastScanner, FusedPassWritesAndFailsAsTheEventsPath)
{
    using plexaroute::testing::FailingByteSink;
    struct Written
    {
        ConversionResult result;
        std::string bytes;
    };
    const auto flatten = [](const std::string& document, OutputEncoding encoding, std::size_t limit,
                            FailingByteSink::Fault fault, bool fused) {
        FailingByteSink output(limit, nullptr, fault);
        EncodingLineSink encoder(output, encoding);
        MemorySource input(document);
        ConversionResult result =
            fused ? FlattenSource(input, encoder, ";", nullptr, XmlParser::Fast)
                  : FlattenSource(input, static_cast<LineSink&>(encoder), ";", nullptr, XmlParser::Fast);
        if (result && limit == std::string::npos) {
            encoder.flush(); // else the bytes handed on partway are compared
        }
        return Written{result, output.written()};
    };
    std::vector<std::string> documents;
    for (const char* folder : {PLEXAROUTE_SAMPLE_DATA_DIR, PLEXAROUTE_FUZZ_CORPUS_DIR}) {
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            documents.push_back(plexaroute::testing::ReadFile(entry.path().string()));
        }
    }
    // Values of many lines ending CR LF, each line a byte longer than the one before, in text and CDATA:
    // ASCII, with a character windows-1252 has, with one it lacks, with a CR alone.
    for (const std::string extra : {"", "\u00E9", "\u4E2D", "\r"}) {
        std::string lines;
        for (std::size_t length = 0; length <= 40; ++length) {
            lines.append(std::string(length, 'x')).append(length == 20 ? extra : "").append("\r\n");
        }
        documents.push_back("<r>\r\n  <a>" + lines + "</a>\r\n  <b><![CDATA[" + lines + "]]></b>\r\n</r>");
    }
    // ASCII values below a name that is not, the first line of which shows that name.
    documents.push_back("<r><n\u00E9e>x</n\u00E9e><n\u00E9e>y<b>z</b></n\u00E9e><a>caf\u00E9</a><a>w</a></r>");
    std::string big = "<r>";
    for (int i = 0; i < 200'000; ++i) {
        big.append("<a b='1'>x</a><c/>");
    }
    documents.push_back(big.append("</r>"));
    for (const std::string& document : documents) {
        for (const OutputEncoding encoding : {OutputEncoding::Windows1252, OutputEncoding::Utf8}) {
            for (const auto& [limit, fault] : {std::pair{std::string::npos, FailingByteSink::Fault::FullDisk},
                                               std::pair{std::size_t{1000}, FailingByteSink::Fault::FullDisk},
                                               std::pair{std::size_t{1000}, FailingByteSink::Fault::OutOfMemory}}) {
                const Written fused = flatten(document, encoding, limit, fault, true);
                const Written throughEvents = flatten(document, encoding, limit, fault, false);
                EXPECT_EQ(fused.result.status, throughEvents.result.status);
                EXPECT_EQ(fused.result.description, throughEvents.result.description);
                EXPECT_EQ(fused.result.lineKind, throughEvents.result.lineKind);
                EXPECT_EQ(fused.bytes, throughEvents.bytes);
            }
        }
    }
    const Written outOfMemory =
        flatten(documents.back(), OutputEncoding::Utf8, 1000, FailingByteSink::Fault::OutOfMemory, true);
    EXPECT_EQ(outOfMemory.result.status, ConversionStatus::FlattenError);
    EXPECT_EQ(outOfMemory.result.lineKind, LineKind::Other);
}

// The lines read by our own scanner give the bytes of the whole document through libxml2 however
// the input is cut, each piece in a buffer that the next one overwrites, as a reader's: values kept
// as views of a piece must be kept past its end, blanks dropped only when they are the whole text
// between two pieces of markup, and a token that crosses the end of a piece (a long one too, past
// the first bridge into the next piece) taken whole.
TEST(FastScanner, FlatLinesAreTheSameHoweverTheInputIsCut)
{
    const std::string document =
        "<?xml version='1.0'?>\r\n<r>\r\n  <a>one value</a>\r\n  <b><![CDATA[x]]>   <![CDATA[y]]>\t</b>\r\n"
        "  <c>t&amp;u\r\nv</c> <d>  </d><e>" +
        std::string(5000, ' ') +
        "w</e><h>x   </h><i>\r\n \r</i>"
        "<f g='" +
        std::string(20'000, 'h') + "'>z</f><!--" + std::string(9000, 'k') +
        "--><g>\xC3\xA4 <![CDATA[]]></g>"
        "<j>" +
        std::string(70'000, 'm') + "</j>\r\n<k>" + std::string(100, 'n') + "\r\n" + std::string(100, 'n') + "\r\n\r" +
        std::string(100, 'n') + "</k>\r\n</r>\r\n";
    std::string expected;
    ASSERT_TRUE(FlattenString(document, ";", expected, XmlParser::Libxml2));
    for (const std::size_t piece : {1, 2, 3, 5, 7, 64, 4095, 4097, 30'000, 300'000}) {
        std::string lines;
        StringLineSink sink(lines);
        FlatLines flat(sink, ";");
        BasicFastScanner<FlatLines> scanner(flat);
        std::string buffer;
        bool taken = true;
        for (std::size_t at = 0; taken && at < document.size(); at += piece) {
            buffer.assign(piece, '#');
            buffer.replace(0, piece, document.substr(at, piece));
            taken = scanner.feed({buffer.data(), std::min(piece, document.size() - at)});
        }
        buffer.assign(buffer.size(), '#');
        ASSERT_TRUE(taken && scanner.finish()) << piece;
        EXPECT_EQ(lines, expected) << piece;
    }
}

// A document given back after lines were written gives libxml2's result and lines, each line once:
// well-formed ones the scanner does not take, faults, and one that libxml2 itself reads twice
// (a comment over its size limit).
TEST(FastScanner, ADocumentGivenBackLateConvertsAsLibxml2ConvertsIt)
{
    const std::string before = "<a><b>1</b><c/><!--d--><?e f?>";
    for (const std::string& document :
         {before + "<?xml-stylesheet href='s'?><g>2</g></a>", before + "<p:q:r/></a>", before + "&nbsp;</a>",
          before + "<g>\xC3</g></a>", before + "<!--" + std::string(10'000'001, 'v') + "--><g>2</g></a>"}) {
        std::string fast;
        std::string libxml2;
        const ConversionResult fastResult = FlattenString(document, ",", fast, XmlParser::Fast);
        const ConversionResult libxml2Result = FlattenString(document, ",", libxml2, XmlParser::Libxml2);
        EXPECT_FALSE(ScanInPieces(document).taken);
        EXPECT_EQ(fastResult.status, libxml2Result.status) << document.substr(before.size(), 20);
        EXPECT_EQ(fastResult.description, libxml2Result.description) << document.substr(before.size(), 20);
        EXPECT_EQ(fast, libxml2) << document.substr(before.size(), 20);
        EXPECT_EQ(fast.find("a,b,1\r\n"), fast.rfind("a,b,1\r\n"));
    }
}

} // namespace
