// SPDX-License-Identifier: MIT
#pragma once

#include "conversion_result.h"
#include "input_source.h"
#include "line_sink.h"
#include "progress_observer.h"

#include <string>
#include <string_view>

namespace plexaroute {

// Flattens the document `input` holds into lines (see FlatLines), read with libxml2.
ConversionResult FlattenSource(InputSource& input, LineSink& sink, std::string_view delimiter,
                               ProgressObserver* progress = nullptr);

// Flattens a whole document held in memory; the lines are appended to `output`.
ConversionResult FlattenString(std::string_view document, std::string_view delimiter, std::string& output);

} // namespace plexaroute
