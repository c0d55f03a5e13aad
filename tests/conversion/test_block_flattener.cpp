// SPDX-License-Identifier: MIT
#include "block_flattener.h"
#include "block_plan.h"
#include "block_reading.h"
#include "string_byte_sink.h"
#include "temp_folder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

using namespace plexaroute;
using plexaroute::testing::StringByteSink;
using plexaroute::testing::TempFolder;

namespace {

struct Flattened
{
    ConversionResult result;
    std::string bytes;
};

Flattened Flatten(const std::string& path, unsigned threads, const BlockSizes& sizes,
                  OutputEncoding encoding = OutputEncoding::Windows1252, std::string_view delimiter = ",")
{
    FileSource input(path);
    StringByteSink output;
    EncodingLineSink encoder(output, encoding);
    Flattened flattened{FlattenFile(input, encoder, delimiter, threads, nullptr, sizes), {}};
    if (flattened.result) {
        encoder.flush();
    }
    flattened.bytes = output.bytes();
    return flattened;
}

std::string Repeated(std::string_view part, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i) {
        text.append(part);
    }
    return text;
}

// Places with a name, a description in CDATA, a comment, a point, text between elements and a
// reference: a cut may fall anywhere in them.
const std::string kPlace = "<Placemark id=\"p&amp;q\" kind='a > b'><name>Caf\xC3\xA9 &lt;1&gt;</name>\r\n"
                           "<description><![CDATA[<b>bold</b> <Placemark>]]></description>"
                           "<!-- <Placemark><name>not</name></Placemark> -->"
                           "<?note <Placemark>?>text<Point><coordinates>1,2,0</coordinates></Point>tail</Placemark>\n";

std::string Places(int times)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- prolog -->\n<kml><Document><Folder><name>f</name>\n" +
           Repeated(kPlace, times) + "</Folder></Document></kml>\n";
}

// An element name at two depths: the start of a block is guessed from the first bytes, which
// show only the first.
std::string TwoDepths()
{
    return "<r><a><b>1</b><c>x</c></a>" + Repeated("<a><b>2</b><c>y</c></a>", 40) +
           Repeated("<d><a><b>3</b><c>z</c></a>mixed<a/></d>", 40) + Repeated("<a><b>4</b></a>", 40) + "</r>";
}

// Long elements below a place other than the one the first bytes show: a block may end inside one.
std::string DeeperLater()
{
    return "<r>" + Repeated("<a><b>1</b></a>", 5) + Repeated("<d><a>" + Repeated("<b>3</b>", 400) + "</a></d>", 5) +
           "</r>";
}

struct BlockCase
{
    const char* name;
    std::string document;
};

std::vector<BlockCase> Documents()
{
    return {
        {"places", Places(60)},
        {"two_depths", TwoDepths()},
        {"deeper_later", DeeperLater()},
        {"byte_order_mark", "\xEF\xBB\xBF" + Places(20)},
        // Comments and instructions holding whole places: a block started inside one would read well.
        {"places_in_comments",
         "<kml><Document>" +
             Repeated("<Placemark><name>n</name></Placemark><!-- <Placemark><name>not</name></Placemark> -->"
                      "<?note <Placemark><name>nor</name></Placemark>?>\n",
                      60) +
             "</Document></kml>"},
        // Our own scanner gives this back, late; libxml2 reads it.
        {"unusual_name_late",
         "<kml>" + Repeated("<Placemark><name>n</name></Placemark>", 60) + "<a:b:c>v</a:b:c></kml>"},
        // Faults late in the document, reported as one reading in one go reports them.
        {"mismatched_late",
         "<kml>" + Repeated("<Placemark><name>n</name></Placemark>", 60) + "<Placemark></name></kml>"},
        {"second_root", Places(30) + "<x/>"},
        {"truncated", "<kml>" + Repeated("<Placemark><name>n</name></Placemark>", 60)},
        {"unencodable_late",
         "<kml>" + Repeated("<Placemark><name>n</name></Placemark>", 60) + "<name>\xE4\xB8\xAD</name></kml>"},
    };
}

struct Sizes
{
    const char* name;
    BlockSizes sizes;
};

const Sizes kSizes[] = {
    {"tiny_blocks", {0, 61, 1 << 20, 1 << 20}},
    {"small_blocks", {0, 509, 1 << 20, 1 << 20}},
    {"guessed_from_the_first_bytes_only", {0, 211, 64, 1 << 20}},
    {"nothing_kept", {0, 307, 1 << 20, 1}},
};

class BlockFlattening : public ::testing::TestWithParam<BlockCase>
{
};

TEST_P(BlockFlattening, GivesTheBytesAndResultOfOneReadingInOneGo)
{
    TempFolder folder;
    const std::string path = folder.write("doc.kml", GetParam().document);
    for (const Sizes& sizes : kSizes) {
        for (const OutputEncoding encoding : {OutputEncoding::Windows1252, OutputEncoding::Utf8Bom}) {
            SCOPED_TRACE(sizes.name);
            const Flattened inBlocks = Flatten(path, 2, sizes.sizes, encoding, " | ");
            const Flattened inOneGo = Flatten(path, 1, {}, encoding, " | ");
            // A failed file's lines are never kept, so only a success's are compared.
            if (inOneGo.result) {
                EXPECT_EQ(inBlocks.bytes, inOneGo.bytes);
            }
            EXPECT_EQ(inBlocks.result.status, inOneGo.result.status);
            EXPECT_EQ(inBlocks.result.description, inOneGo.result.description);
            EXPECT_EQ(inBlocks.result.line, inOneGo.result.line);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Documents, BlockFlattening, ::testing::ValuesIn(Documents()),
                         [](const auto& info) { return std::string(info.param.name); });

class CancelAtOnce final : public ProgressObserver
{
public:
    bool update(std::uint64_t, std::uint64_t) override { return false; }
};

TEST(BlockFlattening, StopsWhenCancelled)
{
    TempFolder folder;
    FileSource input(folder.write("doc.kml", Places(60)));
    StringByteSink output;
    EncodingLineSink encoder(output, OutputEncoding::Utf8);
    CancelAtOnce cancel;
    EXPECT_EQ(FlattenFile(input, encoder, ",", 2, &cancel, kSizes[0].sizes).status, ConversionStatus::Cancelled);
}

// A block read ahead keeps its lines up to a bound; from its turn on they go straight on.
TEST(BlockOutput, KeepsLinesUpToItsBoundThenHandsThemOn)
{
    BufferPool pool;
    BlockOutput kept(pool, 10);
    std::string lines = "a,b,1\r\n";
    kept.writeBuffer(lines);
    lines = "a,b,2\r\n";
    EXPECT_THROW(kept.writeBuffer(lines), BlockOutput::TooLarge);

    BlockOutput handed(pool, 10);
    lines = "a,b,1\r\n";
    handed.writeBuffer(lines);
    StringByteSink output;
    EncodingLineSink encoder(output, OutputEncoding::Utf8);
    handed.handOverTo(encoder);
    lines = "a,b,2\r\n";
    handed.writeBuffer(lines);
    encoder.flush();
    EXPECT_EQ(output.bytes(), "a,b,1\r\na,b,2\r\n");
}

// Lines that grow past the bound stop the reading of a block as such, not as a failure of the lines
// (which reads the document again in one go).
TEST(BlockReading, StopsWhenItsLinesGrowPastTheBound)
{
    BufferPool pool;
    const std::string document = Places(4000); // more lines than the encoder holds before handing some on
    BlockReading small(pool, 1000, OutputEncoding::Utf8, ",", {});
    EXPECT_EQ(small.read(document, true), BlockReading::Outcome::TooLarge);
    BlockReading large(pool, 64 << 20, OutputEncoding::Utf8, ",", {});
    EXPECT_EQ(large.read(document, true), BlockReading::Outcome::Read);
}

// The plan itself: blocks start at start tags whose place the first bytes show, never at an element
// seen in two places.
TEST(BlockPlan, StartsBlocksAtStartTagsOfElementsWithOnePlace)
{
    TempFolder folder;
    const std::string document = TwoDepths();
    const std::string path = folder.write("doc.xml", document);
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const std::vector<DocumentBlock> blocks = PlanBlocks(descriptor, document.size(), 100, 1 << 20);
    ::close(descriptor);
    ASSERT_GT(blocks.size(), 10u);
    EXPECT_EQ(blocks.front().begin, 0u);
    EXPECT_EQ(blocks.back().end, document.size());
    for (std::size_t i = 1; i < blocks.size(); ++i) {
        EXPECT_EQ(blocks[i - 1].end, blocks[i].begin + 1);
        EXPECT_EQ(document[blocks[i].begin], '<');
        // <a>, <b> and <c> stand in two places; <d> in one.
        EXPECT_EQ(document.substr(blocks[i].begin, 3), "<d>");
        EXPECT_EQ(blocks[i].openNames, std::vector<std::string>{"r"});
    }
}

TEST(BlockPlan, IsOneBlockWhenOurOwnScannerDoesNotTakeTheDocument)
{
    TempFolder folder;
    const std::string document = "<!DOCTYPE kml>" + Places(20);
    const std::string path = folder.write("doc.kml", document);
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_EQ(PlanBlocks(descriptor, document.size(), 100, 1 << 20).size(), 1u);
    ::close(descriptor);
}

} // namespace
