// SPDX-License-Identifier: MIT
#include "progress_position.h"

#include <algorithm>

namespace plexaroute {

int ProgressPosition(int filesDone, std::uint64_t bytesRead, std::uint64_t total, int files)
{
    if (files <= 0)
        return 0;
    // In integers, so that a whole number of files gives its exact percentage: 29 of 100 files
    // is 29, where 0.29 * 100 in floating point rounds down to 28.
    constexpr std::uint64_t kParts = 1'000'000; // of one file
    const std::uint64_t partOfFile =
        total == 0 ? 0
                   : static_cast<std::uint64_t>(static_cast<long double>(std::min(bytesRead, total)) / total * kParts);
    const std::uint64_t done = static_cast<std::uint64_t>(filesDone) * kParts + partOfFile;
    const int position = static_cast<int>(done * 100 / (static_cast<std::uint64_t>(files) * kParts));
    return filesDone < files ? std::min(position, 99) : 100;
}

} // namespace plexaroute
