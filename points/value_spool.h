// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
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
    ValueSpool(const ValueSpool&) = delete;
    ValueSpool& operator=(const ValueSpool&) = delete;
    ~ValueSpool();

    // Throws WriteFailure when the temporary file fails.
    void append(std::string_view value)
    {
        const auto length = static_cast<Length>(value.size());
        m_buffer.append(reinterpret_cast<const char*>(&length), sizeof length).append(value);
        ++m_count;
        if (m_buffer.size() >= kMemoryLimit) {
            spill();
        }
    }
    std::size_t size() const { return m_count; }
    // Reads from the first value on; appending again is for after clear().
    void rewind();
    // The next value, valid until the next call; false after the last.
    bool next(std::string_view& value)
    {
        Length length = 0;
        if (m_buffer.size() - m_readAt < sizeof length) {
            return nextFromFile(value);
        }
        std::memcpy(&length, m_buffer.data() + m_readAt, sizeof length);
        if (m_buffer.size() - m_readAt - sizeof length < length) {
            return nextFromFile(value);
        }
        value = std::string_view(m_buffer).substr(m_readAt + sizeof length, length);
        m_readAt += sizeof length + length;
        return true;
    }
    // Forgets every value, keeping the memory and the file for the next sequence.
    void clear();

private:
    using Length = std::uint32_t;
    static constexpr std::size_t kMemoryLimit = 256 << 10;

    void spill();
    bool nextFromFile(std::string_view& value);
    bool fill(std::size_t wanted);

    std::string m_buffer;     // values not in the file; while reading from the file, the part read
    std::size_t m_readAt = 0; // of the next value in m_buffer
    std::size_t m_count = 0;
    int m_file = -1;
    bool m_inFile = false; // some values went to the file
    bool m_reading = false;
};

} // namespace plexaroute
