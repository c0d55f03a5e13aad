// SPDX-License-Identifier: MIT
#pragma once

#include "basic_fast_scanner.h"
#include "block_plan.h"
#include "byte_sink.h"
#include "encoding_line_sink.h"
#include "flat_lines.h"

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace plexaroute {

// Buffers of lines written out, kept for the next blocks' lines: blocks come and go by the
// hundred, and new buffers would each cost the system fresh pages. Shared by threads.
class BufferPool
{
public:
    std::string take();
    void give(std::string buffer);

private:
    std::mutex m_mutex;
    std::vector<std::string> m_buffers;
};

// Where the lines of a block go: kept in memory while the block is read ahead of its turn, and
// handed straight on from its turn on.
class BlockOutput final : public ByteSink
{
public:
    // Thrown when the lines kept grow past what a block may keep: to the lines and the encoder, a
    // write that failed, which they hand on as it is.
    class TooLarge : public WriteFailure
    {
    public:
        TooLarge() : WriteFailure("The lines of a block grew past what it keeps") {}
    };

    BlockOutput(BufferPool& pool, std::size_t mostKept) : m_pool(pool), m_mostKept(mostKept) {}

    void write(std::string_view bytes) override;
    void writeBuffer(std::string& buffer) override;
    void commit() override {}
    // Hands the lines kept to `sink`, and every line from now on as it comes.
    void handOverTo(EncodingLineSink& sink);

private:
    BufferPool& m_pool;
    std::size_t m_mostKept;
    std::vector<std::string> m_kept;
    std::size_t m_keptBytes = 0;
    EncodingLineSink* m_handingTo = nullptr;
};

// One reading of the document with our own scanner, from the start of a block on: its lines are
// kept until they are handed over, and it may go on past the block's end into the next.
class BlockReading
{
public:
    enum class Outcome
    {
        Read,     // every byte taken
        GaveBack, // our own scanner does not take the document
        Failed,   // the lines could not be made (the same failure comes again when read in one go)
        TooLarge  // the block's lines grew too large to keep: its reading stopped
    };

    // A reading below `openNames` (none: from the document's start) that keeps at most `mostKept`
    // bytes of lines until they are handed over.
    BlockReading(BufferPool& pool, std::size_t mostKept, OutputEncoding encoding, std::string_view delimiter,
                 const std::vector<std::string>& openNames);
    ~BlockReading();
    BlockReading(const BlockReading&) = delete;
    BlockReading& operator=(const BlockReading&) = delete;

    // Reads the next bytes of the document; `last` when they end it.
    Outcome read(std::string_view bytes, bool last);
    // True when what was read ends right before `next` starts, below the elements it guessed.
    bool endsWhereStarts(const DocumentBlock& next) const;
    // Hands the lines made so far on to `sink`, and those made from now on as they come; returns
    // how many lines were handed on.
    unsigned long long handOverTo(EncodingLineSink& sink);

private:
    using Lines = BasicFlatLines<EncodingLineSink>;

    BufferPool& m_pool;
    BlockOutput m_output;
    EncodingLineSink m_encoder;
    Lines m_lines;
    scanning::BasicFastScanner<Lines> m_scanner;
    unsigned long long m_linesHandedOver = 0;
};

} // namespace plexaroute
