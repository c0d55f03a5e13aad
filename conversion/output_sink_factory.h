// SPDX-License-Identifier: MIT
#pragma once

#include "byte_sink.h"
#include "convert_file.h"

#include <functional>
#include <memory>
#include <string>

namespace plexaroute {

// Makes the sink that receives the output for a target path; throws WriteFailure when it cannot.
using OutputSinkFactory = std::function<std::unique_ptr<ByteSink>(const std::string& outputPath)>;

// The sink the program writes with: the target is replaced only on commit.
std::unique_ptr<ByteSink> MakeAtomicFileSink(const std::string& outputPath);

// Converts one input file like ConvertFile, writing through a sink from `makeSink`. The sink is
// made when the first byte is ready, so an input that cannot be read never reaches the output.
ConversionResult ConvertFileThrough(const std::string& inputPath, const std::string& outputPath,
                                    const OutputSinkFactory& makeSink, const ConversionOptions& options,
                                    ProgressObserver* progress);

} // namespace plexaroute
