// SPDX-License-Identifier: MIT
#pragma once

#include "conversion_result.h"
#include "document_reader.h"
#include "input_source.h"
#include "line_sink.h"
#include "progress_observer.h"

#include <string>
#include <string_view>

namespace plexaroute {

// Flattens the document `input` holds into lines (see FlatLines), read as ReadDocument reads it.
ConversionResult FlattenSource(InputSource& input, LineSink& sink, std::string_view delimiter,
                               ProgressObserver* progress = nullptr, XmlParser parser = ParserFromEnvironment());

// Flattens a whole document held in memory; the lines are appended to `output`.
ConversionResult FlattenString(std::string_view document, std::string_view delimiter, std::string& output,
                               XmlParser parser = ParserFromEnvironment());

} // namespace plexaroute
