// SPDX-License-Identifier: MIT
#pragma once

#include "input_source.h"

#include <algorithm>

namespace plexaroute::testing {

// A document in memory that gives at most `piece` bytes per read, as a slow pipe does.
class TrickleSource : public MemorySource
{
public:
    TrickleSource(std::string_view document, std::size_t piece) : MemorySource(document), m_piece(piece) {}

protected:
    std::size_t readSome(std::span<char> buffer) override
    {
        return MemorySource::readSome(buffer.first(std::min(buffer.size(), m_piece)));
    }

private:
    std::size_t m_piece;
};

} // namespace plexaroute::testing
