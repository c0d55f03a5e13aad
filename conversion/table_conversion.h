// SPDX-License-Identifier: MIT
#pragma once

#include "byte_sink.h"
#include "conversion_result.h"
#include "convert_file.h"
#include "input_source.h"
#include "progress_observer.h"

namespace plexaroute {

// Writes the table of the document `input` holds to `output` (the placemark table, or for
// OutputFormat::Points the table of points), in the options' delimiter
// and encoding, CR LF after every row, and commits it. The header comes first but is known only
// after the last placemark, so the rows wait in a RowSpool meanwhile: the input is read once, and
// nothing reaches `output` before it has been read to its end. `progress` follows that reading.
// The result's notices tell what the user should know of the table (PlacemarkTable::notices, PointTable::notices) and
// of the documents of the same KMZ archive that the document links to (ArchiveLinks).
ConversionResult WriteTable(InputSource& input, ByteSink& output, const ConversionOptions& options,
                            ProgressObserver* progress = nullptr);

} // namespace plexaroute
