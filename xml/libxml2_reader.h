// SPDX-License-Identifier: MIT
#pragma once

#include "conversion_result.h"
#include "input_source.h"
#include "progress_observer.h"
#include "xml_events.h"

namespace plexaroute {

// Reads the whole document `input` holds with libxml2, from where it stands, and reports it to
// `consumer`. Entities of the internal DTD are expanded (up to five times the document's size),
// external ones never read. A node over libxml2's size limits, in a document that declares no
// entities, makes it read the input again from the start with the limits lifted (see XmlConsumer).
// `progress` is told of every read and may cancel. The result says why the reading stopped: the
// parser's first error with its line and position, a failure of the input, of the output
// (WriteFailure from the consumer) or of the consumer (FlattenFailure, std::bad_alloc).
ConversionResult ReadXml(InputSource& input, XmlConsumer& consumer, ProgressObserver* progress = nullptr);

} // namespace plexaroute
