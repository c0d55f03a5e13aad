// SPDX-License-Identifier: MIT
#pragma once

#include "convert_file.h"

#include <functional>
#include <string>
#include <vector>

namespace plexaroute {

// One input of a batch, with where its result goes and how its conversion ended.
struct BatchItem
{
    std::string input;
    std::string output;
    ConversionResult result;
};

// The output beside the input, or in `outputFolder` when it is not empty: the input's name with
// its last extension replaced by ".csv".
std::string OutputPathFor(const std::string& input, const std::string& outputFolder);

// Converts every item on up to `jobs` threads. Before any converts, each item's output becomes the
// name its result gets in this run (RunResults: " (2)" for a name an earlier item has, whatever
// the number of threads), and an item whose output is one of the batch's inputs is refused.
// `report` is called on the calling thread for each item in input order as soon as it and all
// before it are done; `starting` likewise before the wait for each item. Items whose outputs are
// one file through symbolic links are converted one after another in input order, so the last of
// them decides the file's content. Outputs are written through the sinks
// `openOutput` gives, atomic files when it is empty. An item whose conversion throws (memory runs
// out) fails alone, with a FlattenError; the others go on.
void RunBatch(std::vector<BatchItem>& items, const ConversionOptions& options, unsigned jobs,
              const std::function<void(std::size_t index)>& starting,
              const std::function<void(const BatchItem&)>& report, const OutputOpener& openOutput = {});

} // namespace plexaroute
