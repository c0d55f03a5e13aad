// SPDX-License-Identifier: MIT
#pragma once

#include "conversion_result.h"
#include "document_reader.h"
#include "encoding_line_sink.h"
#include "input_source.h"
#include "line_sink.h"
#include "progress_observer.h"

#include <string>
#include <string_view>

namespace plexaroute {

// Flattens the document `input` holds into lines (see FlatLines), read as ReadDocument reads it.
ConversionResult FlattenSource(InputSource& input, LineSink& sink, std::string_view delimiter,
                               ProgressObserver* progress = nullptr, XmlParser parser = ParserFromEnvironment());

// The same into the encoder itself: our own scanner hands the events to the lines, and the lines
// go into the encoder's buffer, without a virtual call on the way.
ConversionResult FlattenSource(InputSource& input, EncodingLineSink& sink, std::string_view delimiter,
                               ProgressObserver* progress = nullptr, XmlParser parser = ParserFromEnvironment());

// Flattens a whole document held in memory; the lines are appended to `output`.
ConversionResult FlattenString(std::string_view document, std::string_view delimiter, std::string& output,
                               XmlParser parser = ParserFromEnvironment());

} // namespace plexaroute
