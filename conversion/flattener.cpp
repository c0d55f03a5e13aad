// SPDX-License-Identifier: MIT
#include "flattener.h"

#include "flat_lines.h"
#include "libxml2_reader.h"

namespace plexaroute {

ConversionResult FlattenSource(InputSource& input, LineSink& sink, std::string_view delimiter,
                               ProgressObserver* progress)
{
    return ReadXml(
        input, sink, [&](LineSink& passSink) { return std::make_unique<FlatLines>(passSink, delimiter); }, progress);
}

ConversionResult FlattenString(std::string_view document, std::string_view delimiter, std::string& output)
{
    MemorySource input(document);
    StringLineSink sink(output);
    return FlattenSource(input, sink, delimiter);
}

} // namespace plexaroute
