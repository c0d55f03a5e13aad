// SPDX-License-Identifier: MIT
#include "read_ahead_source.h"

#include <cstring>

namespace plexaroute {
namespace {

constexpr std::size_t kBlockSize = 1 << 20;
constexpr std::size_t kBlocksAhead = 3;

} // namespace

ReadAheadSource::ReadAheadSource(std::unique_ptr<InputSource> inner) : m_inner(std::move(inner)) {}

ReadAheadSource::~ReadAheadSource()
{
    stop();
}

void ReadAheadSource::start()
{
    m_stopping = false;
    m_finished = false;
    m_worker = std::thread([this] { readAhead(); });
}

void ReadAheadSource::stop()
{
    if (!m_worker.joinable()) {
        return;
    }
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_worker.join();
    m_ready.clear();
}

void ReadAheadSource::readAhead()
{
    for (;;) {
        Block block;
        try {
            block.bytes.resize(kBlockSize);
            block.bytes.resize(m_inner->read(block.bytes));
        } catch (...) {
            block.bytes.clear();
            block.failure = std::current_exception();
        }
        const bool last = block.failure || block.bytes.size() < kBlockSize;
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_stopping || m_ready.size() < kBlocksAhead; });
        if (m_stopping) {
            return;
        }
        m_ready.push_back(std::move(block));
        m_finished = last;
        m_changed.notify_all();
        if (last) {
            return;
        }
    }
}

// False at the end of the input; rethrows a failure of the other source.
bool ReadAheadSource::takeNextBlock()
{
    if (m_ended) {
        return false;
    }
    if (!m_worker.joinable()) {
        start();
    }
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_ready.empty(); });
        m_current = std::move(m_ready.front());
        m_ready.pop_front();
        m_ended = m_finished && m_ready.empty();
    }
    m_changed.notify_all();
    m_at = 0;
    if (m_current.failure) {
        m_ended = true;
        std::rethrow_exception(m_current.failure);
    }
    return !m_current.bytes.empty();
}

std::size_t ReadAheadSource::readSome(std::span<char> buffer)
{
    while (m_at == m_current.bytes.size()) {
        if (!takeNextBlock()) {
            return 0;
        }
    }
    const std::size_t count = std::min(buffer.size(), m_current.bytes.size() - m_at);
    std::memcpy(buffer.data(), m_current.bytes.data() + m_at, count);
    m_at += count;
    return count;
}

void ReadAheadSource::rewindToStart()
{
    stop();
    m_inner->rewind();
    m_current = {};
    m_at = 0;
    m_ended = false;
}

} // namespace plexaroute
