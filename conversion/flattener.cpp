// SPDX-License-Identifier: MIT
#include "flattener.h"

#include "flat_lines.h"

namespace plexaroute {

ConversionResult FlattenSource(InputSource& input, LineSink& sink, std::string_view delimiter,
                               ProgressObserver* progress, XmlParser parser)
{
    FlatLines lines(sink, delimiter);
    return ReadDocumentAs<FlatLines>(input, lines, progress, parser);
}

ConversionResult FlattenSource(InputSource& input, EncodingLineSink& sink, std::string_view delimiter,
                               ProgressObserver* progress, XmlParser parser)
{
    BasicFlatLines<EncodingLineSink> lines(sink, delimiter);
    return ReadDocumentAs<BasicFlatLines<EncodingLineSink>>(input, lines, progress, parser);
}

ConversionResult FlattenString(std::string_view document, std::string_view delimiter, std::string& output,
                               XmlParser parser)
{
    MemorySource input(document);
    StringLineSink sink(output);
    return FlattenSource(input, sink, delimiter, nullptr, parser);
}

} // namespace plexaroute
