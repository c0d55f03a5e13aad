// SPDX-License-Identifier: MIT
#pragma once

#include "input_source.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace plexaroute {

// Reads another source ahead on a thread of its own, a few blocks at most, so that the work of
// producing the bytes (inflating an archive entry) runs on another core while they are parsed.
// Failures of the other source reach the reader in their place in the input. readView lends the
// blocks themselves, and their buffers are used again once read, so that no byte is copied on the
// way and no block is allocated twice.
class ReadAheadSource : public InputSource
{
public:
    explicit ReadAheadSource(std::unique_ptr<InputSource> inner);
    ~ReadAheadSource() override;
    ReadAheadSource(const ReadAheadSource&) = delete;
    ReadAheadSource& operator=(const ReadAheadSource&) = delete;

    std::uint64_t total() const override { return m_inner->total(); }
    std::string entryName() const override { return m_inner->entryName(); }
    std::unique_ptr<InputSource> openEntry(const std::string& name) const override { return m_inner->openEntry(name); }

protected:
    std::size_t readSome(std::span<char> buffer) override;
    std::span<const char> viewSome(std::span<char> buffer) override;
    void rewindToStart() override;

private:
    // One block read ahead: its bytes (fewer than a whole block only at the end) or the failure.
    struct Block
    {
        std::unique_ptr<char[]> bytes;
        std::size_t size = 0;
        std::exception_ptr failure;
    };

    void start();
    void stop();
    void readAhead();
    std::unique_ptr<char[]> takeSpareBuffer();
    bool takeNextBlock();
    // The next bytes of the current block, at most `most`; empty at the end of the input.
    std::span<const char> nextBytes(std::size_t most);

    std::unique_ptr<InputSource> m_inner;
    std::thread m_worker;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Block> m_ready;                    // read ahead, not yet taken
    std::vector<std::unique_ptr<char[]>> m_spare; // buffers of blocks read, to be filled again
    bool m_stopping = false;
    bool m_finished = false; // the worker has queued its last block
    Block m_current;         // the block being read from
    std::size_t m_at = 0;
    bool m_ended = false; // the reader has reached the end of the input
};

} // namespace plexaroute
