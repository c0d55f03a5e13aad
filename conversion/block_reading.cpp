// SPDX-License-Identifier: MIT
#include "block_reading.h"

#include <algorithm>
#include <utility>

namespace plexaroute {
namespace {

// Makes views into the strings of `names`, so they stay valid only as long as those strings do;
// the constructor passes them to the scanner straight away.
std::vector<std::string_view> Views(const std::vector<std::string>& names)
{
    return {names.begin(), names.end()};
}

} // namespace

// Gives back the buffer given last, or an empty string when the pool holds none; the mutex is
// needed because readings on several threads share one pool.
std::string BufferPool::take()
{
    const std::lock_guard lock(m_mutex);
    if (m_buffers.empty()) {
        return {};
    }
    std::string buffer = std::move(m_buffers.back());
    m_buffers.pop_back();
    return buffer;
}

void BufferPool::give(std::string buffer)
{
    const std::lock_guard lock(m_mutex);
    m_buffers.push_back(std::move(buffer));
}

// Copies the bytes so that they can take the same path as a buffer handed in whole.
void BlockOutput::write(std::string_view bytes)
{
    std::string copy(bytes);
    writeBuffer(copy);
}

void BlockOutput::writeBuffer(std::string& buffer)
{
    // Once the block has had its turn, bytes go straight to the sink and no longer count against
    // `m_mostKept`.
    if (m_handingTo) {
        m_handingTo->handOver(buffer, 0);
        return;
    }
    // The count grows before the check, so the buffer that crosses the limit throws while still
    // the caller's: with 90 of 100 bytes kept, a 20-byte buffer makes 110 and is never kept.
    m_keptBytes += buffer.size();
    if (m_keptBytes > m_mostKept) {
        throw TooLarge{};
    }
    // The caller's buffer is kept, and a pooled one (or an empty one) takes its place, so the
    // writer goes on with space it can reuse.
    m_kept.push_back(std::exchange(buffer, m_pool.take()));
}

void BlockOutput::handOverTo(EncodingLineSink& sink)
{
    for (std::string& kept : m_kept) {
        // Whatever the sink leaves in `kept` is what goes back to the pool.
        sink.handOver(kept, 0); // the sink may give another buffer back in its place
        m_pool.give(std::move(kept));
    }
    m_kept.clear();
    m_keptBytes = 0;
    m_handingTo = &sink;
}

// Members are built in declaration order: the output, the encoder that writes into it with a
// pooled buffer, the lines that feed the encoder, then the scanner that feeds the lines.
BlockReading::BlockReading(BufferPool& pool, std::size_t mostKept, OutputEncoding encoding, std::string_view delimiter,
                           const std::vector<std::string>& openNames)
    : m_pool(pool), m_output(pool, mostKept), m_encoder(m_output, encoding, pool.take()), m_lines(m_encoder, delimiter),
      m_scanner(m_lines)
{
    // A block that starts partway into the document is read as if the guessed elements were
    // already open.
    m_scanner.startInside(Views(openNames));
}

BlockReading::~BlockReading()
{
    m_pool.give(m_encoder.releaseBuffer());
}

// TooLarge derives from WriteFailure and must be caught before the catch-all, or a block that only
// grew too large would be reported as Failed.
auto BlockReading::read(std::string_view bytes, bool last) -> Outcome
{
    try {
        bool taken = m_scanner.feed(bytes);
        if (taken && last) {
            taken = m_scanner.finish();
        } else if (taken && m_scanner.endsAtMarkup()) {
            // Blocks start at a start tag, so a reading that stops at markup stops before one.
            m_lines.endBeforeStartTag();
        }
        // Flushing sends the lines made so far on to the output, which keeps them or hands them
        // on.
        m_encoder.flush();
        return taken ? Outcome::Read : Outcome::GaveBack;
    } catch (const BlockOutput::TooLarge&) {
        return Outcome::TooLarge;
    } catch (...) {
        return Outcome::Failed;
    }
}

bool BlockReading::endsWhereStarts(const DocumentBlock& next) const
{
    if (!m_scanner.endsAtMarkup()) {
        return false;
    }
    const std::vector<std::string_view> open = m_lines.openNames();
    // The four-iterator form also compares lengths, so open {kml, Document} does not match a guess
    // of {kml}.
    return std::equal(open.begin(), open.end(), next.openNames.begin(), next.openNames.end());
}

unsigned long long BlockReading::handOverTo(EncodingLineSink& sink)
{
    // The flush comes first, so bytes still in the encoder are among the kept lines handed over.
    m_encoder.flush();
    m_output.handOverTo(sink);
    // The count of lines handed on is cumulative, so only the lines added since the last handover
    // are passed on; a second call reports only the new lines.
    const unsigned long long lines = m_lines.linesHandedOn() - m_linesHandedOver;
    std::string none;
    sink.handOver(none, lines);
    m_linesHandedOver += lines;
    return lines;
}

} // namespace plexaroute
