// SPDX-License-Identifier: MIT
#include "flattener.h"

#include "flat_lines.h"

namespace plexaroute {
namespace {

// The lines over the sink's own type: a final sink takes them without a virtual call.
template <class Sink>
ConversionResult FlattenInto(InputSource& input, Sink& sink, std::string_view delimiter, ProgressObserver* progress,
                             XmlParser parser)
{
    // BasicFlatLines is instantiated for each sink type, so it calls the sink's line() through the
    // sink's static type and not always through the LineSink base.
    BasicFlatLines<Sink> lines(sink, delimiter);
    return ReadDocumentAs<BasicFlatLines<Sink>>(input, lines, progress, parser);
}

} // namespace

ConversionResult FlattenSource(InputSource& input, LineSink& sink, std::string_view delimiter,
                               ProgressObserver* progress, XmlParser parser)
{
    // Here Sink is LineSink itself, so every line reaches the sink through the virtual line().
    return FlattenInto(input, sink, delimiter, progress, parser);
}

ConversionResult FlattenSource(InputSource& input, EncodingLineSink& sink, std::string_view delimiter,
                               ProgressObserver* progress, XmlParser parser)
{
    // An EncodingLineSink argument picks this overload, because it matches exactly and the other
    // one needs a derived-to-base conversion.
    return FlattenInto(input, sink, delimiter, progress, parser);
}

ConversionResult FlattenString(std::string_view document, std::string_view delimiter, std::string& output,
                               XmlParser parser)
{
    MemorySource input(document);
    StringLineSink sink(output);
    // StringLineSink binds to the LineSink& overload; no progress is reported, and the lines are
    // appended after whatever `output` already holds.
    return FlattenSource(input, sink, delimiter, nullptr, parser);
}

} // namespace plexaroute
