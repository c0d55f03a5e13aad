// SPDX-License-Identifier: MIT
#pragma once

#include "conversion_result.h"
#include "input_source.h"
#include "line_sink.h"
#include "progress_observer.h"
#include "xml_events.h"

#include <functional>
#include <memory>

namespace plexaroute {

// Makes the consumer of one pass over a document, writing its lines to `sink`.
using XmlConsumerFactory = std::function<std::unique_ptr<XmlEvents>(LineSink& sink)>;

// Reads the whole document `input` holds with libxml2, from where it stands, and reports it to the
// consumer `makeConsumer` makes for `sink`. Entities of the internal DTD are expanded (up to five
// times the document's size), external ones never read. A node over libxml2's size limits, in a
// document that declares no entities, makes it read the input again from the start with the limits
// lifted, through a new consumer whose first lines (those the first pass wrote) are dropped.
// `progress` is told of every read and may cancel. The result says why the reading stopped: the
// parser's first error with its line and position, a failure of the input, of the output
// (WriteFailure from the consumer) or of the consumer (FlattenFailure, std::bad_alloc).
ConversionResult ReadXml(InputSource& input, LineSink& sink, const XmlConsumerFactory& makeConsumer,
                         ProgressObserver* progress = nullptr);

} // namespace plexaroute
