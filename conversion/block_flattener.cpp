// SPDX-License-Identifier: MIT
#include "block_flattener.h"

#include "block_plan.h"
#include "block_reading.h"
#include "document_reader.h"
#include "flattener.h"

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace plexaroute {
namespace {

// Each reading thread keeps a block or two of lines ahead of the one being handed on: more threads
// than this would take more memory than they give speed, the calling thread handing every block on.
constexpr unsigned kMostReadingThreads = 4;

// Room for a block's bytes, used again from block to block and never cleared first.
class BlockBytes
{
public:
    std::string_view read(int descriptor, std::uint64_t from, std::uint64_t to)
    {
        const std::size_t size = to - from;
        if (size > m_capacity) {
            m_room = std::make_unique_for_overwrite<char[]>(size);
            m_capacity = size;
        }
        return {m_room.get(), ReadFileAt(descriptor, {m_room.get(), size}, from)};
    }

private:
    std::unique_ptr<char[]> m_room;
    std::size_t m_capacity = 0;
};

// The blocks of one file, read on worker threads ahead of the calling thread, which hands them on
// in order and reads again any block whose start was guessed wrong.
class BlockRun
{
public:
    BlockRun(int descriptor, std::vector<DocumentBlock> blocks, std::size_t mostKept, EncodingLineSink& sink,
             std::string_view delimiter)
        : m_descriptor(descriptor), m_mostKept(mostKept), m_blocks(std::move(blocks)), m_sink(sink),
          m_delimiter(delimiter),
          m_encoding(sink.encoding() == OutputEncoding::Utf8Bom ? OutputEncoding::Utf8 : sink.encoding()),
          m_read(m_blocks.size())
    {
    }
    BlockRun(const BlockRun&) = delete;
    BlockRun& operator=(const BlockRun&) = delete;
    ~BlockRun() { stop(); }

    // Hands every block's lines on in order. Returns a result when the run ends: done, cancelled or
    // failed to write; none when the document must be read again in one go after the lines handed on.
    std::optional<ConversionResult> run(unsigned threads, ProgressObserver* progress);
    unsigned long long linesHandedOn() const { return m_linesHandedOn; }

private:
    void readAhead();
    // Waits for block `index` and hands its lines on; false when the document must be read in one go.
    bool handOn(std::size_t index);
    BlockReading::Outcome readOn(std::size_t index);
    void stop();

    int m_descriptor;
    std::size_t m_mostKept;
    std::vector<DocumentBlock> m_blocks;
    EncodingLineSink& m_sink;
    std::string m_delimiter;
    OutputEncoding m_encoding;
    BufferPool m_pool;
    BlockBytes m_bytes;                   // the calling thread's, for blocks read again
    std::unique_ptr<BlockReading> m_last; // the reading whose lines were handed on last
    unsigned long long m_linesHandedOn = 0;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    // A block read ahead, until it is handed on.
    struct ReadBlock
    {
        bool done = false;
        BlockReading::Outcome outcome = BlockReading::Outcome::Failed;
        std::unique_ptr<BlockReading> reading;
    };
    std::vector<ReadBlock> m_read;
    std::size_t m_blocksAhead = 0; // blocks read ahead of the one being handed on, at most
    std::size_t m_nextToRead = 0;
    std::size_t m_nextToHandOn = 0;
    bool m_stopping = false;
    std::vector<std::jthread> m_workers;
};

std::optional<ConversionResult> BlockRun::run(unsigned threads, ProgressObserver* progress)
{
    m_blocksAhead = std::min(threads, kMostReadingThreads) + 1;
    for (unsigned t = 0; t + 1 < m_blocksAhead; ++t) {
        m_workers.emplace_back([this] { readAhead(); });
    }
    try {
        for (std::size_t index = 0; index < m_blocks.size(); ++index) {
            if (progress && !progress->update(m_blocks[index].begin, m_blocks.back().end)) {
                return ConversionResult{ConversionStatus::Cancelled, "Cancelled"};
            }
            if (!handOn(index)) {
                stop();
                return std::nullopt;
            }
        }
    } catch (...) {
        return ResultOfConsumerFailure();
    }
    return ConversionResult{};
}

void BlockRun::readAhead()
{
    BlockBytes bytes;
    for (;;) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] {
            return m_stopping || m_nextToRead == m_blocks.size() || m_nextToRead < m_nextToHandOn + m_blocksAhead;
        });
        if (m_stopping || m_nextToRead == m_blocks.size()) {
            return;
        }
        const std::size_t index = m_nextToRead++;
        lock.unlock();
        const DocumentBlock& block = m_blocks[index];
        std::unique_ptr<BlockReading> reading;
        BlockReading::Outcome outcome = BlockReading::Outcome::Failed;
        try {
            reading = std::make_unique<BlockReading>(m_pool, m_mostKept, m_encoding, m_delimiter, block.openNames);
            outcome = reading->read(bytes.read(m_descriptor, block.begin, block.end), index + 1 == m_blocks.size());
        } catch (...) {
            // Read again in one go, the failure is reported as that reading reports it.
        }
        lock.lock();
        m_read[index] = {true, outcome, std::move(reading)};
        m_changed.notify_all();
    }
}

bool BlockRun::handOn(std::size_t index)
{
    std::unique_ptr<BlockReading> reading;
    // A block no thread read (they were stopped) is read on like one whose lines grew too large.
    BlockReading::Outcome outcome = BlockReading::Outcome::TooLarge;
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_read[index].done || m_stopping; });
        if (m_read[index].done) {
            reading = std::move(m_read[index].reading);
            outcome = m_read[index].outcome;
        }
        m_nextToHandOn = index + 1;
        m_changed.notify_all();
    }
    const bool startsAsGuessed = index == 0 || m_last->endsWhereStarts(m_blocks[index]);
    if (startsAsGuessed && outcome == BlockReading::Outcome::Read) {
        m_linesHandedOn += reading->handOverTo(m_sink);
        m_last = std::move(reading);
        return true;
    }
    if (startsAsGuessed && outcome != BlockReading::Outcome::TooLarge) {
        return false;
    }
    if (outcome == BlockReading::Outcome::TooLarge) {
        // Lines many times the bytes (deep paths over tiny elements) would outgrow the next blocks
        // too: the rest is read on this thread alone, not once ahead and again here.
        stop();
    }
    // The block is read again by the reading before it going on, its lines handed on as they come.
    return readOn(index) == BlockReading::Outcome::Read;
}

BlockReading::Outcome BlockRun::readOn(std::size_t index)
{
    const DocumentBlock& block = m_blocks[index];
    std::uint64_t from = block.begin + 1; // the reading before took the '<' it ended at
    if (!m_last) {
        m_last = std::make_unique<BlockReading>(m_pool, m_mostKept, m_encoding, m_delimiter, block.openNames);
        from = block.begin;
    }
    m_linesHandedOn += m_last->handOverTo(m_sink);
    const BlockReading::Outcome outcome =
        m_last->read(m_bytes.read(m_descriptor, from, block.end), index + 1 == m_blocks.size());
    m_linesHandedOn += m_last->handOverTo(m_sink);
    return outcome;
}

void BlockRun::stop()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_changed.notify_all();
    }
    m_workers.clear();
}

// PLEXAROUTE_BLOCKS=0 reads every file in one go (for measuring the one-thread reading, and for a
// user who meets a difference between the two).
bool BlocksAllowed()
{
    const char* chosen = std::getenv("PLEXAROUTE_BLOCKS");
    return !chosen || std::string_view(chosen) != "0";
}

} // namespace

ConversionResult FlattenFile(InputSource& input, EncodingLineSink& sink, std::string_view delimiter, unsigned threads,
                             ProgressObserver* progress, const BlockSizes& sizes)
{
    const auto* file = dynamic_cast<const FileSource*>(&input);
    if (threads < 2 || !file || file->total() < sizes.smallestFile || ParserFromEnvironment() != XmlParser::Fast ||
        !BlocksAllowed()) {
        return FlattenSource(input, sink, delimiter, progress);
    }
    try {
        std::vector<DocumentBlock> blocks =
            PlanBlocks(file->descriptor(), file->total(), sizes.block, sizes.learnedFrom);
        if (blocks.size() < 2) {
            return FlattenSource(input, sink, delimiter, progress);
        }
        BlockRun run(file->descriptor(), std::move(blocks), sizes.mostKeptLines, sink, delimiter);
        if (std::optional<ConversionResult> result = run.run(threads, progress)) {
            return *result;
        }
        // Our own scanner gave the document back, or a block's lines failed: read in one go (from
        // the start: the blocks were read where they lie), the lines already handed on not again.
        BasicFlatLines<EncodingLineSink> lines(sink, delimiter);
        lines.continueAfter(run.linesHandedOn());
        return ReadDocumentAs<BasicFlatLines<EncodingLineSink>>(input, lines, progress, XmlParser::Fast);
    } catch (const InputFailure& e) {
        return ResultOfInputFailure(e);
    }
}

} // namespace plexaroute
