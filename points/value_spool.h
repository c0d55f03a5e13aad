// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace plexaroute {

// A sequence of values written once and then read back in order, as a track's times, coordinates
// and arrays are until all of them are known: in memory up to a fixed size, the rest in a temporary
// file that no name refers to. Memory stays bounded by that size and the longest value, whatever
// the number of values; several spools are read side by side.
class ValueSpool
{
public:
    ValueSpool() = default;
    ~ValueSpool();
    ValueSpool(const ValueSpool&) = delete;
    ValueSpool& operator=(const ValueSpool&) = delete;

    // Throws WriteFailure when the temporary file fails.
    void append(std::string_view value);
    std::size_t size() const { return m_count; }
    // Reads from the first value on; appending again is for after clear().
    void rewind();
    // The next value, valid until the next call; false after the last.
    bool next(std::string_view& value);
    // Forgets every value, keeping the memory and the file for the next sequence.
    void clear();

private:
    void spill();
    bool fill(std::size_t wanted);

    std::string m_buffer;     // values not in the file; while reading from the file, the part read
    std::size_t m_readAt = 0; // of the next value in m_buffer
    std::size_t m_count = 0;
    int m_file = -1;
    bool m_inFile = false; // some values went to the file
    bool m_reading = false;
};

} // namespace plexaroute
