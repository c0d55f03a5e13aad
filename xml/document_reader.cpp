// SPDX-License-Identifier: MIT
#include "document_reader.h"

#include "fast_scanner.h"

#include <cstdlib>
#include <string_view>

namespace plexaroute {

XmlParser ParserFromEnvironment()
{
    const char* chosen = std::getenv("PLEXAROUTE_PARSER");
    // Only the exact, case-sensitive value "libxml2" selects libxml2; an unset or empty variable,
    // or any other text such as "LIBXML2", keeps our own scanner first.
    return chosen && std::string_view(chosen) == "libxml2" ? XmlParser::Libxml2 : XmlParser::Fast;
}

ConversionResult ReadDocument(InputSource& input, XmlConsumer& consumer, ProgressObserver* progress, XmlParser parser)
{
    return ReadDocumentAs<XmlEvents>(input, consumer, progress, parser);
}

} // namespace plexaroute
