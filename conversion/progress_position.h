// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

namespace plexaroute {

// Where the progress bar stands, in whole percent rounded down, when `filesDone` of `files` files
// are converted and `bytesRead` of the next one's `total` are read (a total of 0, for an input of
// unknown size, counts as nothing read). It shows 100 only once every file is done.
int ProgressPosition(int filesDone, std::uint64_t bytesRead, std::uint64_t total, int files);

} // namespace plexaroute
