// SPDX-License-Identifier: MIT
#pragma once

#include "conversion_result.h"
#include "input_source.h"
#include "xml_events.h"

#include <optional>

namespace plexaroute {

// Readies a document to be read again from its start: the input back at its first byte, the
// consumer started over. No result when both are ready; the input's failure when it cannot be rewound.
std::optional<ConversionResult> StartOver(InputSource& input, XmlConsumer& consumer);

} // namespace plexaroute
