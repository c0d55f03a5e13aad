// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace plexaroute {

// A part of a document that is read on its own: the first from the document's start, every other
// from a '<' that looks like a start tag, below elements guessed from the document's first bytes.
// The guess is checked where the part before it ends; the reader of the parts does that.
struct DocumentBlock
{
    std::uint64_t begin = 0;            // the document's start, or the '<' the block starts at
    std::uint64_t end = 0;              // the document's end, or one past the '<' that starts the next block
    std::vector<std::string> openNames; // guessed open elements at `begin` (qualified names, root first)
};

// Cuts the `size` bytes of the document `descriptor` holds (a regular file, read from offset 0)
// into blocks of about `blockSize` bytes, guessing their starts from the first `learnedFrom` bytes.
// One block when those give nothing to guess from: a document our own scanner does not take, or
// one whose elements have no place of their own. Throws InputFailure when the file cannot be read.
std::vector<DocumentBlock> PlanBlocks(int descriptor, std::uint64_t size, std::uint64_t blockSize,
                                      std::size_t learnedFrom);

} // namespace plexaroute
