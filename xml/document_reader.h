// SPDX-License-Identifier: MIT
#pragma once

#include "basic_fast_scanner.h"
#include "conversion_result.h"
#include "input_source.h"
#include "libxml2_reader.h"
#include "progress_observer.h"
#include "start_over.h"

#include <optional>
#include <vector>

namespace plexaroute {

// Which parser reads a document first.
enum class XmlParser
{
    Fast,   // our own scanner, handing to libxml2 whatever it does not take
    Libxml2 // libxml2 alone
};

// The parser asked for by the environment: PLEXAROUTE_PARSER=libxml2 forces libxml2 (for tests, and
// for a user who meets a difference between the two); anything else leaves our own scanner first.
XmlParser ParserFromEnvironment();

// Reads the document `input` holds, from its start, and reports it to `consumer`. With
// XmlParser::Fast our own scanner reads it first; when it gives the document back, the consumer
// starts over and libxml2 reads it again from the start (see ReadXml), so every message, position
// and refusal is libxml2's. Every InputSource can be rewound for that, standard input included.
ConversionResult ReadDocument(InputSource& input, XmlConsumer& consumer, ProgressObserver* progress, XmlParser parser);

// Scans the whole input with our own scanner over `Events`; no result when the scanner gave the
// document back.
template <class Events>
std::optional<ConversionResult> ScanFast(InputSource& input, Events& consumer, ProgressObserver* progress)
{
    // As libxml2's reads: 1 MiB reads took 0.2 % more instructions (the carried-over token copies more).
    constexpr std::size_t kChunkSize = 256 * 1024;
    BasicFastScanner<Events> scanner(consumer);
    std::vector<char> chunk(kChunkSize);
    try {
        for (;;) {
            if (progress && !progress->update(input.bytesRead(), input.total())) {
                return ConversionResult{ConversionStatus::Cancelled, "Cancelled"};
            }
            const std::span<const char> piece = input.readView(chunk);
            if (piece.empty()) {
                break;
            }
            if (!scanner.feed({piece.data(), piece.size()})) {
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

// ReadDocument with our own scanner reporting to the consumer as `Events`: a final consumer's own
// type takes its events without a virtual call, while libxml2 still reports to it as an XmlConsumer.
template <class Events, class Consumer>
ConversionResult ReadDocumentAs(InputSource& input, Consumer& consumer, ProgressObserver* progress, XmlParser parser)
{
    if (parser == XmlParser::Fast) {
        if (std::optional<ConversionResult> result = ScanFast<Events>(input, consumer, progress)) {
            return *result;
        }
        if (std::optional<ConversionResult> failure = StartOver(input, consumer)) {
            return *failure;
        }
    }
    return ReadXml(input, consumer, progress);
}

} // namespace plexaroute
