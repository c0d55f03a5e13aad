// SPDX-License-Identifier: MIT
#pragma once

#include "byte_sink.h"
#include "conversion_result.h"
#include "convert_file.h"
#include "xml_events.h"

#include <functional>

namespace plexaroute {

// Parses one whole document into the consumer it is given and returns how the parse ended.
using DocumentParse = std::function<ConversionResult(XmlEvents& events)>;

// Writes the placemark table of the document `parse` reads to `output`, in the options' delimiter
// and encoding, CR LF after every row, and commits it. The header comes first but is known only
// after the last placemark, so the rows wait in a RowSpool meanwhile; nothing reaches `output`
// before the parse has succeeded. The result's notice tells of unreadable coordinates.
ConversionResult WriteTable(ByteSink& output, const ConversionOptions& options, const DocumentParse& parse);

} // namespace plexaroute
