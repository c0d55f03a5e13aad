// SPDX-License-Identifier: MIT
#pragma once

#include "conversion_result.h"
#include "encoding_line_sink.h"
#include "input_source.h"
#include "progress_observer.h"

#include <cstdint>
#include <string_view>

namespace plexaroute {

// The sizes a file is read in blocks by; tests make them small.
struct BlockSizes
{
    std::uint64_t smallestFile = 16 << 20; // smaller files are read in one go: blocks would not pay
    std::uint64_t block = 1 << 20;
    std::size_t learnedFrom = 256 << 10; // the first bytes, from which the blocks' starts are guessed
    // A block's lines are a few times its bytes; far more (deep paths over tiny elements) are made
    // again while handed on, rather than kept.
    std::size_t mostKeptLines = 4 << 20;
};

// Flattens the document `input` holds into `sink`, as FlattenSource does, on up to `threads` threads:
// a large file is cut into blocks (see PlanBlocks) that are flattened side by side, each into memory,
// and handed on in order. A block that starts where its guess said is taken as it is; any other is
// flattened again by the reading of the block before it, going on into it. The lines are the same
// bytes as one thread's, and a document our own scanner gives back is read again as FlattenSource
// reads it, after the lines already handed on.
ConversionResult FlattenFile(InputSource& input, EncodingLineSink& sink, std::string_view delimiter, unsigned threads,
                             ProgressObserver* progress = nullptr, const BlockSizes& sizes = {});

} // namespace plexaroute
