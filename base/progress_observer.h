// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

namespace plexaroute {

// Told how far a conversion has read; answers whether to go on (false cancels, and nothing is written).
class ProgressObserver
{
public:
    virtual ~ProgressObserver() = default;
    // `total` is the input's size in bytes, 0 when unknown (a pipe).
    virtual bool update(std::uint64_t bytesRead, std::uint64_t total) = 0;
};

} // namespace plexaroute
