// SPDX-License-Identifier: MIT
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace plexaroute {

// Writes buffers to a descriptor on its own thread, so that parsing goes on while the system
// copies the output. It works with a fixed number of buffers, which bounds the memory it takes.
class BackgroundWriter
{
public:
    explicit BackgroundWriter(int descriptor);
    // Stops the thread once it has written every buffer still queued (unless a write failed, which
    // drops the rest), and waits for that.
    ~BackgroundWriter();
    BackgroundWriter(const BackgroundWriter&) = delete;
    BackgroundWriter& operator=(const BackgroundWriter&) = delete;

    // Queues `buffer` and leaves in it a written one to reuse, or an empty one; throws
    // WriteFailure when an earlier write has failed.
    void take(std::string& buffer);
    // Waits until everything queued is written; throws WriteFailure when anything failed.
    void finish();

private:
    void run(std::stop_token stop);
    void throwIfFailed() const;

    int m_descriptor;
    std::mutex m_mutex;
    std::condition_variable_any m_changed;
    std::deque<std::string> m_queue;
    std::vector<std::string> m_spare; // written buffers kept for reuse
    std::size_t m_buffers = 1;        // made so far, the caller's first one included
    std::string m_failure;
    bool m_writing = false;
    std::jthread m_thread; // last: it starts after, and stops before, everything it uses
};

} // namespace plexaroute
