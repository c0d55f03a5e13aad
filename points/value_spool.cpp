// SPDX-License-Identifier: MIT
#include "value_spool.h"

#include "row_spool.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <unistd.h>

namespace plexaroute {
namespace {

constexpr std::size_t kReadSize = 64 << 10;

} // namespace

ValueSpool::~ValueSpool()
{
    if (m_file >= 0) {
        ::close(m_file);
    }
}

void ValueSpool::spill()
{
    SpillToTemporaryFile(m_file, m_buffer);
    m_inFile = true;
}

void ValueSpool::rewind()
{
    if (m_inFile && !m_reading) {
        spill();
    }
    if (m_inFile) {
        if (::lseek(m_file, 0, SEEK_SET) != 0) {
            FailTemporaryFile("read");
        }
        m_buffer.clear();
    }
    m_readAt = 0;
    m_reading = true;
}

// Makes `wanted` bytes from m_readAt on stand in m_buffer, reading on from the file; false when
// the file ends first.
bool ValueSpool::fill(std::size_t wanted)
{
    if (m_buffer.size() - m_readAt >= wanted) {
        return true;
    }
    if (!m_inFile) {
        return false;
    }
    m_buffer.erase(0, m_readAt);
    m_readAt = 0;
    while (m_buffer.size() < wanted) {
        const std::size_t kept = m_buffer.size();
        m_buffer.resize(kept + std::max(kReadSize, wanted - kept));
        const ssize_t count = ::read(m_file, m_buffer.data() + kept, m_buffer.size() - kept);
        m_buffer.resize(kept + static_cast<std::size_t>(std::max<ssize_t>(count, 0)));
        if (count < 0 && errno != EINTR) {
            FailTemporaryFile("read");
        }
        if (count == 0) {
            return false;
        }
    }
    return true;
}

// The next value when it does not stand whole in memory: it is read from the file, if any.
bool ValueSpool::nextFromFile(std::string_view& value)
{
    Length length = 0;
    if (!fill(sizeof length)) {
        return false;
    }
    std::memcpy(&length, m_buffer.data() + m_readAt, sizeof length);
    if (!fill(sizeof length + length)) {
        FailTemporaryFile("read");
    }
    value = std::string_view(m_buffer).substr(m_readAt + sizeof length, length);
    m_readAt += sizeof length + length;
    return true;
}

void ValueSpool::clear()
{
    m_buffer.clear();
    m_readAt = m_count = 0;
    m_reading = false;
    if (m_inFile && (::ftruncate(m_file, 0) != 0 || ::lseek(m_file, 0, SEEK_SET) != 0)) {
        FailTemporaryFile("empty");
    }
    m_inFile = false;
}

} // namespace plexaroute
