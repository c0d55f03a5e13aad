// SPDX-License-Identifier: MIT
#include "document_reader.h"

#include "fast_scanner.h"
#include "start_over.h"

#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

namespace plexaroute {
namespace {

// As libxml2's reads: 1 MiB reads took 0.2 % more instructions (the carried-over token copies more).
constexpr std::size_t kChunkSize = 256 * 1024;

// Scans the whole input with our own scanner; no result when the scanner gave the document back.
std::optional<ConversionResult> ScanFast(InputSource& input, XmlEvents& consumer, ProgressObserver* progress)
{
    FastScanner scanner(consumer);
    std::vector<char> chunk(kChunkSize);
    try {
        for (;;) {
            if (progress && !progress->update(input.bytesRead(), input.total())) {
                return ConversionResult{ConversionStatus::Cancelled, "Cancelled"};
            }
            const std::size_t count = input.read(chunk);
            if (count == 0) {
                break;
            }
            if (!scanner.feed({chunk.data(), count})) {
                return std::nullopt;
            }
        }
        if (!scanner.finish()) {
            return std::nullopt;
        }
    } catch (const InputFailure& e) {
        return ResultOfInputFailure(e);
    } catch (...) {
        return ResultOfConsumerFailure();
    }
    return ConversionResult{};
}

} // namespace

XmlParser ParserFromEnvironment()
{
    const char* chosen = std::getenv("PLEXAROUTE_PARSER");
    return chosen && std::string_view(chosen) == "libxml2" ? XmlParser::Libxml2 : XmlParser::Fast;
}

ConversionResult ReadDocument(InputSource& input, XmlConsumer& consumer, ProgressObserver* progress, XmlParser parser)
{
    if (parser == XmlParser::Fast) {
        if (std::optional<ConversionResult> result = ScanFast(input, consumer, progress)) {
            return *result;
        }
        if (std::optional<ConversionResult> failure = StartOver(input, consumer)) {
            return *failure;
        }
    }
    return ReadXml(input, consumer, progress);
}

} // namespace plexaroute
