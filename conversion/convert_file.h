// SPDX-License-Identifier: MIT
#pragma once

#include "byte_sink.h"
#include "conversion_result.h"
#include "encoding_line_sink.h"
#include "line_sink.h"
#include "progress_observer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace plexaroute {

// What an output file holds.
enum class OutputFormat
{
    Flattened, // one line per text value: path, delimiter, value
    Table,     // one row per placemark, with a header row
    Points     // one row per point of the placemarks' geometries, with a header row
};

struct ConversionOptions
{
    std::string delimiter = ",";                           // between path parts and before each value
    OutputEncoding encoding = OutputEncoding::Windows1252; // of the output file
    OutputFormat format = OutputFormat::Flattened;         // of the output file
    bool descriptionFields = false;                        // the table: fields in descriptions as columns too
    unsigned threads = 1; // a large file's flattened lines may be made on this many threads
};

// Converts one input file into `outputPath`, replacing it only when the whole output is written.
// A failure of any kind touches no output; an input that cannot be read touches nothing at all. A
// conversion given one thread (every other core has a conversion of its own) writes its output
// itself; one given more writes it on another thread.
ConversionResult ConvertFile(const std::string& inputPath, const std::string& outputPath,
                             const ConversionOptions& options, ProgressObserver* progress = nullptr);

// Opens the sink an output file is written through (throwing WriteFailure when it cannot): an
// AtomicFileSink, or in tests a sink that fails like a full disk.
using OutputOpener = std::function<std::unique_ptr<ByteSink>(const std::string& outputPath)>;

// The opener the program writes with: the target is replaced only when the output is committed.
// Its buffers are written on a thread of their own.
std::unique_ptr<ByteSink> OpenAtomicOutput(const std::string& outputPath);

// ConvertFile writing through the sink `openOutput` gives.
ConversionResult ConvertFile(const std::string& inputPath, const std::string& outputPath,
                             const ConversionOptions& options, ProgressObserver* progress,
                             const OutputOpener& openOutput);

// Converts the document read from `inputDescriptor` (a pipe such as standard input) into `output`.
ConversionResult ConvertStream(int inputDescriptor, ByteSink& output, const ConversionOptions& options,
                               ProgressObserver* progress = nullptr);

// Writes `text` (UTF-8) to `path` in the given encoding, atomically; a WriteError result on failure.
ConversionResult WriteTextFile(std::string_view text, const std::string& path,
                               OutputEncoding encoding = OutputEncoding::Windows1252);

} // namespace plexaroute
