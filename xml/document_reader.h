// SPDX-License-Identifier: MIT
#pragma once

#include "conversion_result.h"
#include "input_source.h"
#include "libxml2_reader.h"
#include "progress_observer.h"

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

} // namespace plexaroute
