// SPDX-License-Identifier: MIT
#include "flattener.h"

#include "flat_lines.h"

namespace plexaroute {

ConversionResult FlattenSource(InputSource& input, LineSink& sink, std::string_view delimiter,
                               ProgressObserver* progress, XmlParser parser)
{
    FlatLines lines(sink, delimiter);
    return ReadDocument(input, lines, progress, parser);
}

ConversionResult FlattenString(std::string_view document, std::string_view delimiter, std::string& output,
                               XmlParser parser)
{
    MemorySource input(document);
    StringLineSink sink(output);
    return FlattenSource(input, sink, delimiter, nullptr, parser);
}

} // namespace plexaroute
