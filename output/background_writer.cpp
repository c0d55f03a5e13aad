// SPDX-License-Identifier: MIT
#include "background_writer.h"

#include "conversion_result.h"
#include "file_io.h"

#include <cerrno>
#include <cstring>
#include <utility>

namespace plexaroute {
namespace {

constexpr std::size_t kMaxQueued = 2;
// The caller's, the queued ones and the one being written: one of them is always free to reuse.
constexpr std::size_t kBuffers = kMaxQueued + 2;

} // namespace

BackgroundWriter::BackgroundWriter(int descriptor)
    : m_descriptor(descriptor), m_thread([this](std::stop_token stop) { run(stop); })
{
}

BackgroundWriter::~BackgroundWriter()
{
    m_thread.request_stop();
}

void BackgroundWriter::take(std::string& buffer)
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return m_queue.size() < kMaxQueued || !m_failure.empty(); });
    throwIfFailed();
    m_queue.push_back(std::exchange(buffer, {}));
    // All the buffers are made before any is reused, so that the memory taken does not depend on
    // how fast the writes go (an empty buffer is one for the caller to make).
    if (m_buffers < kBuffers) {
        ++m_buffers;
    } else if (!m_spare.empty()) {
        buffer = std::move(m_spare.back());
        m_spare.pop_back();
    }
    m_changed.notify_all();
}

void BackgroundWriter::finish()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return (m_queue.empty() && !m_writing) || !m_failure.empty(); });
    throwIfFailed();
}

void BackgroundWriter::run(std::stop_token stop)
{
    std::unique_lock lock(m_mutex);
    while (m_changed.wait(lock, stop, [&] { return !m_queue.empty(); })) {
        std::string buffer = std::move(m_queue.front());
        m_queue.pop_front();
        m_writing = true;
        lock.unlock();
        std::string failure = WriteAll(m_descriptor, buffer) ? std::string() : std::strerror(errno);
        lock.lock();
        m_writing = false;
        m_spare.push_back(std::move(buffer));
        if (!failure.empty()) {
            m_failure = std::move(failure);
            m_queue.clear();
        }
        m_changed.notify_all();
    }
}

void BackgroundWriter::throwIfFailed() const
{
    if (!m_failure.empty()) {
        throw WriteFailure(m_failure);
    }
}

} // namespace plexaroute
