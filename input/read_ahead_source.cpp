// SPDX-License-Identifier: MIT
#include "read_ahead_source.h"

#include <algorithm>

namespace plexaroute {
namespace {

// Each block is 1 MiB. With kBlocksAhead, up to three blocks wait in m_ready while the worker
// fills a fourth and the reader holds m_current, so at most five buffers are live at once.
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
    // Both flags are reset before the thread exists, so no lock is needed. This reset is required
    // because stop() leaves m_stopping true and a rewind starts the worker again.
    m_stopping = false;
    m_finished = false;
    m_worker = std::thread([this] { readAhead(); });
}

void ReadAheadSource::stop()
{
    // Not joinable means the worker was never started or has already been joined. A worker that
    // has queued its last block and returned is still joined here.
    if (!m_worker.joinable()) {
        return;
    }
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_worker.join();
    // Queued blocks and their buffers are dropped. m_spare and m_current keep theirs.
    m_ready.clear();
}

void ReadAheadSource::readAhead()
{
    for (;;) {
        Block block;
        block.bytes = takeSpareBuffer();
        try {
            // The read runs outside the lock so that it overlaps with parsing. The lock is held
            // only to queue the block.
            block.size = m_inner->read({block.bytes.get(), kBlockSize});
        } catch (...) {
            block.size = 0;
            block.failure = std::current_exception();
        }
        // A failure, or a block shorter than kBlockSize, is taken as the end of the input.
        const bool last = block.failure || block.size < kBlockSize;
        std::unique_lock lock(m_mutex);
        // The block is already filled when this wait starts; if a stop arrives meanwhile, the
        // block is discarded.
        m_changed.wait(lock, [this] { return m_stopping || m_ready.size() < kBlocksAhead; });
        if (m_stopping) {
            return;
        }
        m_ready.push_back(std::move(block));
        // Set under the same lock as the push, so takeNextBlock sees the last block and m_finished
        // together.
        m_finished = last;
        m_changed.notify_all();
        if (last) {
            return;
        }
    }
}

std::unique_ptr<char[]> ReadAheadSource::takeSpareBuffer()
{
    {
        const std::lock_guard lock(m_mutex);
        if (!m_spare.empty()) {
            std::unique_ptr<char[]> spare = std::move(m_spare.back());
            m_spare.pop_back();
            return spare;
        }
    }
    return std::make_unique_for_overwrite<char[]>(kBlockSize);
}

// False at the end of the input; rethrows a failure of the other source.
bool ReadAheadSource::takeNextBlock()
{
    // Once the end or a failure has been taken, the worker is never waited on again.
    if (m_ended) {
        return false;
    }
    // The worker starts lazily on the first read, and again after a rewind has joined it.
    if (!m_worker.joinable()) {
        start();
    }
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_ready.empty(); });
        // The previous buffer goes back for reuse, so a span lent by viewSome is valid only until
        // the next block is taken.
        if (m_current.bytes) {
            m_spare.push_back(std::move(m_current.bytes));
        }
        m_current = std::move(m_ready.front());
        m_ready.pop_front();
        m_ended = m_finished && m_ready.empty();
    }
    // Wakes the worker if it was waiting for room in the queue.
    m_changed.notify_all();
    m_at = 0;
    if (m_current.failure) {
        m_ended = true;
        std::rethrow_exception(m_current.failure);
    }
    // False for an empty last block. For example, a 2 MiB input yields two full blocks and then
    // one of size 0.
    return m_current.size > 0;
}

std::span<const char> ReadAheadSource::nextBytes(std::size_t most)
{
    // m_at equals the size when the block is used up, and also for the initial empty m_current.
    while (m_at == m_current.size) {
        if (!takeNextBlock()) {
            return {};
        }
    }
    // For example, most 4096 with m_at at 1048000 of 1048576 gives the last 576 bytes.
    const std::size_t count = std::min(most, m_current.size - m_at);
    const std::span<const char> bytes(m_current.bytes.get() + m_at, count);
    m_at += count;
    return bytes;
}

std::size_t ReadAheadSource::readSome(std::span<char> buffer)
{
    const std::span<const char> bytes = nextBytes(buffer.size());
    std::copy(bytes.begin(), bytes.end(), buffer.begin());
    return bytes.size();
}

std::span<const char> ReadAheadSource::viewSome(std::span<char> buffer)
{
    // Lends the block's own bytes and never writes to `buffer`.
    return nextBytes(buffer.size());
}

void ReadAheadSource::rewindToStart()
{
    // The worker is joined before the inner source rewinds, so that no read of the inner source
    // overlaps the rewind.
    stop();
    m_inner->rewind();
    m_current = {};
    m_at = 0;
    m_ended = false;
}

} // namespace plexaroute
