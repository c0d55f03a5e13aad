// SPDX-License-Identifier: MIT
// libFuzzer entry over the flattener. An input is a document, optionally followed by a NUL byte
// and the run's options: one byte whose lowest bit picks UTF-8 output (windows-1252 otherwise),
// one byte for where the document is split in two feeds (as a fraction of its length), then the
// delimiter. Without options (a plain KML file from the seed corpus) the delimiter is ",", the
// output UTF-8 and the split in the middle.
// A document is flattened whole, and again in two pieces through the encoder: when both succeed
// they must give the same lines, and the UTF-8 output must be exactly those lines.
#include "byte_sink.h"
#include "encoding_line_sink.h"
#include "flattener.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace plexaroute;

namespace {

class StringByteSink : public ByteSink
{
public:
    void write(std::string_view bytes) override { m_bytes.append(bytes); }
    void commit() override {}
    const std::string& bytes() const { return m_bytes; }

private:
    std::string m_bytes;
};

struct FuzzRun
{
    OutputEncoding encoding;
    std::size_t split;
    std::string_view delimiter;
    std::string_view document;
};

FuzzRun ReadRun(std::string_view data)
{
    const std::size_t optionsStart = data.rfind('\0');
    if (optionsStart == std::string_view::npos || data.size() - optionsStart < 3) {
        return {OutputEncoding::Utf8, data.size() / 2, ",", data};
    }
    const std::string_view options = data.substr(optionsStart + 1);
    const std::string_view document = data.substr(0, optionsStart);
    const auto encodingBits = static_cast<unsigned char>(options[0]);
    const auto splitFraction = static_cast<unsigned char>(options[1]);
    return {(encodingBits & 1) ? OutputEncoding::Utf8 : OutputEncoding::Windows1252,
            document.size() * splitFraction / 255, options.substr(2), document};
}

// Gives the document in reads of at most `split` bytes (at least one); the source's full reads
// must hide that from the parser.
class TrickleSource : public MemorySource
{
public:
    TrickleSource(std::string_view document, std::size_t split)
        : MemorySource(document), m_piece(std::max<std::size_t>(split, 1))
    {
    }

protected:
    std::size_t readSome(std::span<char> buffer) override
    {
        return MemorySource::readSome(buffer.first(std::min(buffer.size(), m_piece)));
    }

private:
    std::size_t m_piece;
};

ConversionResult FlattenInTwoFeeds(const FuzzRun& run, StringByteSink& output)
{
    EncodingLineSink encoder(output, run.encoding);
    TrickleSource input(run.document, run.split);
    ConversionResult result = FlattenSource(input, encoder, run.delimiter);
    if (result) {
        encoder.flush();
    }
    return result;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const FuzzRun run = ReadRun({reinterpret_cast<const char*>(data), size});
    std::string whole;
    const ConversionResult wholeResult = FlattenString(run.document, run.delimiter, whole);
    StringByteSink encoded;
    const ConversionResult splitResult = FlattenInTwoFeeds(run, encoded);
    if (wholeResult.status != ConversionStatus::Ok || splitResult.status != ConversionStatus::Ok) {
        return 0;
    }
    if (run.encoding == OutputEncoding::Utf8 && encoded.bytes() != whole) {
        std::abort(); // feeding in pieces or encoding changed the lines
    }
    return 0;
}
