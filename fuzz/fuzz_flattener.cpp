// SPDX-License-Identifier: MIT
// libFuzzer entry over the flattener. An input is a document, optionally followed by a NUL byte
// and the run's options: one byte whose lowest bit picks UTF-8 output (windows-1252 otherwise),
// one byte for the largest piece the input gives per read, then the delimiter (its first 1,024
// bytes: the harness keeps the whole output, which a long delimiter on every line would take past
// the fuzzer's memory limit, ending the run). Without options (a
// plain KML file from the seed corpus) the delimiter is ",", the output UTF-8 and the pieces whole.
// The document is flattened through the encoder, read in pieces, once by the fused pass and once
// through the virtual events, which must agree byte for byte, and once more in blocks of a few
// bytes on two threads (from a file), which must agree with them too; when that succeeds and libxml2's
// tree parser also reads the document, the lines must be those of a small reference flattener over
// the tree (adjacent CDATA sections joined, as the tree joins them), and the UTF-8 output must be
// exactly the lines.
#include "block_flattener.h"
#include "byte_sink.h"
#include "encoding_line_sink.h"
#include "file_io.h"
#include "flat_lines.h"
#include "flattener.h"
#include "input_source.h"
#include "libxml2_reader.h"
#include "string_byte_sink.h"
#include "trickle_source.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>

using namespace plexaroute;
using plexaroute::testing::StringByteSink;
using plexaroute::testing::TrickleSource;

namespace {

struct FuzzRun
{
    OutputEncoding encoding;
    std::size_t piece;
    std::string_view delimiter;
    std::string_view document;
};

constexpr std::size_t kMaxDelimiter = 1024;

FuzzRun ReadRun(std::string_view data)
{
    const std::size_t optionsStart = data.rfind('\0');
    if (optionsStart == std::string_view::npos || data.size() - optionsStart < 3) {
        return {OutputEncoding::Utf8, data.size() + 1, ",", data};
    }
    const std::string_view options = data.substr(optionsStart + 1);
    const auto encodingBits = static_cast<unsigned char>(options[0]);
    const auto piece = static_cast<unsigned char>(options[1]);
    return {(encodingBits & 1) ? OutputEncoding::Utf8 : OutputEncoding::Windows1252, std::size_t{piece} + 1,
            options.substr(2, kMaxDelimiter), data.substr(0, optionsStart)};
}

// The flattened lines built from libxml2's tree of the document, by the rules as the user knows
// them; nothing when the tree holds a node the rules do not cover (an unexpanded entity).
class ReferenceFlattener
{
public:
    explicit ReferenceFlattener(std::string_view delimiter) : m_delimiter(delimiter) {}

    std::optional<std::string> flatten(std::string_view document)
    {
        xmlDocPtr tree =
            xmlReadMemory(document.data(), static_cast<int>(document.size()), nullptr, nullptr,
                          XML_PARSE_NOENT | XML_PARSE_NONET | XML_PARSE_HUGE | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
        if (!tree) {
            return std::nullopt;
        }
        const xmlNodePtr root = xmlDocGetRootElement(tree);
        if (root) {
            element(root, Name(root), true);
        }
        xmlFreeDoc(tree);
        return m_comparable ? std::optional(m_lines) : std::nullopt;
    }

private:
    static std::string Name(xmlNodePtr node)
    {
        const std::string local = reinterpret_cast<const char*>(node->name);
        return node->ns && node->ns->prefix ? reinterpret_cast<const char*>(node->ns->prefix) + (":" + local) : local;
    }

    static std::string Content(xmlNodePtr node)
    {
        return node->content ? reinterpret_cast<const char*>(node->content) : "";
    }

    static bool IsBlank(const std::string& text) { return text.find_first_not_of(" \t\r\n") == std::string::npos; }

    static std::string WithoutCarriageReturnReferences(std::string text)
    {
        for (std::size_t at = text.find("&#13;"); at != std::string::npos; at = text.find("&#13;", at)) {
            text.erase(at, 5);
        }
        return text;
    }

    void line(const std::string& path, const std::string& rest) { m_lines += path + m_delimiter + rest + "\r\n"; }

    // Writes the lines of an element's children, then its own line when none of them counts.
    void element(xmlNodePtr node, const std::string& path, bool isRoot)
    {
        bool hasChildren = false;
        for (xmlNodePtr child = node->children; child; child = child->next) {
            switch (child->type) {
            case XML_ELEMENT_NODE:
                hasChildren = true;
                element(child, path + m_delimiter + Name(child), false);
                break;
            case XML_TEXT_NODE: {
                std::string text = Content(child);
                while (child->next && child->next->type == XML_TEXT_NODE) {
                    child = child->next;
                    text += Content(child);
                }
                if (!IsBlank(text)) {
                    hasChildren = true;
                    line(path, WithoutCarriageReturnReferences(text));
                }
                break;
            }
            case XML_CDATA_SECTION_NODE:
                hasChildren = true;
                line(path, "#cdata-section" + m_delimiter + Content(child));
                break;
            case XML_COMMENT_NODE:
                hasChildren = true;
                line(path, "#comment" + m_delimiter + Content(child));
                break;
            case XML_PI_NODE:
                hasChildren = true;
                line(path, Name(child) + m_delimiter + Content(child));
                break;
            default:
                m_comparable = false;
            }
        }
        if (!hasChildren && !isRoot) {
            m_lines += path + m_delimiter + "\r\n";
        }
    }

    std::string m_delimiter;
    std::string m_lines;
    bool m_comparable = true;
};

// libxml2's tree joins adjacent CDATA sections into one node; the lines compared with the tree are
// made with the same join, and otherwise as FlatLines makes them.
class JoiningAdjacentCdata : public XmlConsumer
{
public:
    JoiningAdjacentCdata(LineSink& sink, std::string_view delimiter) : m_lines(sink, delimiter) {}

    void startElement(std::string_view prefix, std::string_view localName,
                      std::span<const XmlAttribute> attributes) override
    {
        m_afterCdata = false;
        m_lines.startElement(prefix, localName, attributes);
    }
    void endElement() override
    {
        m_afterCdata = false;
        m_lines.endElement();
    }
    void text(std::string_view piece) override
    {
        m_afterCdata = false;
        m_lines.text(piece);
    }
    void cdata(std::string_view piece, bool opensSection) override
    {
        m_lines.cdata(piece, opensSection && !m_afterCdata);
        m_afterCdata = true;
    }
    void comment(std::string_view value) override
    {
        m_afterCdata = false;
        m_lines.comment(value);
    }
    void processingInstruction(std::string_view target, std::string_view data) override
    {
        m_afterCdata = false;
        m_lines.processingInstruction(target, data);
    }
    void restart() override
    {
        m_afterCdata = false;
        m_lines.restart();
    }

private:
    FlatLines m_lines;
    bool m_afterCdata = false;
};

std::string LinesWithCdataJoined(const FuzzRun& run)
{
    std::string lines;
    MemorySource input(run.document);
    StringLineSink sink(lines);
    JoiningAdjacentCdata joining(sink, run.delimiter);
    ReadXml(input, joining);
    return lines;
}

// Flattens the run's document, read in pieces, into an encoder over `output`, handed to the
// flattener as `asSink` gives it; flushes the encoder when that succeeds.
template <typename AsSink>
ConversionResult FlattenThroughEncoder(const FuzzRun& run, StringByteSink& output, AsSink asSink)
{
    EncodingLineSink encoder(output, run.encoding);
    TrickleSource input(run.document, run.piece);
    ConversionResult result = FlattenSource(input, asSink(encoder), run.delimiter);
    if (result) {
        encoder.flush();
    }
    return result;
}

// The run's document flattened from a file in blocks of a few bytes, on two threads, their starts
// guessed from fewer bytes still.
ConversionResult FlattenInBlocks(const FuzzRun& run, StringByteSink& output)
{
    // A file no name refers to, rewritten for every input: nothing is left behind.
    static const int file = OpenUnnamedTemporaryFile();
    static const std::string path = "/proc/self/fd/" + std::to_string(file);
    if (::ftruncate(file, 0) != 0 || !WriteAll(file, run.document) || ::lseek(file, 0, SEEK_SET) != 0) {
        std::abort(); // the temporary folder is full: nothing can be compared
    }
    EncodingLineSink encoder(output, run.encoding);
    FileSource input(path);
    const BlockSizes sizes{0, run.piece * 3 + 7, run.piece * 5, run.piece * 11};
    ConversionResult result = FlattenFile(input, encoder, run.delimiter, 2, nullptr, sizes);
    if (result) {
        encoder.flush();
    }
    return result;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const FuzzRun run = ReadRun({reinterpret_cast<const char*>(data), size});
    // The fused pass (the encoder's own overload) and the pass through the virtual events and the
    // virtual sink must agree on the verdict and on every byte handed on, in either encoding.
    StringByteSink encoded;
    StringByteSink encodedThroughEvents;
    const ConversionResult fused =
        FlattenThroughEncoder(run, encoded, [](EncodingLineSink& sink) -> EncodingLineSink& { return sink; });
    const ConversionResult throughEvents =
        FlattenThroughEncoder(run, encodedThroughEvents, [](EncodingLineSink& sink) -> LineSink& { return sink; });
    if (fused.status != throughEvents.status || fused.description != throughEvents.description ||
        fused.lineKind != throughEvents.lineKind || encoded.bytes() != encodedThroughEvents.bytes()) {
        std::abort(); // the fused pass and the events' path disagree
    }
    StringByteSink encodedInBlocks;
    const ConversionResult inBlocks = FlattenInBlocks(run, encodedInBlocks);
    if (inBlocks.status != fused.status || inBlocks.description != fused.description ||
        (fused && encodedInBlocks.bytes() != encoded.bytes())) {
        std::abort(); // the blocks and one reading in one go disagree
    }
    if (!fused) {
        return 0;
    }
    std::string lines;
    {
        MemorySource again(run.document);
        StringLineSink sink(lines);
        if (!FlattenSource(again, sink, run.delimiter)) {
            std::abort(); // reading in pieces changed the verdict
        }
    }
    if (run.encoding == OutputEncoding::Utf8 && encoded.bytes() != lines) {
        std::abort(); // the encoder changed the lines
    }
    const std::optional<std::string> reference = ReferenceFlattener(run.delimiter).flatten(run.document);
    if (reference && *reference != LinesWithCdataJoined(run)) {
        std::abort(); // the flattener and the reference over libxml2's tree disagree
    }
    return 0;
}
