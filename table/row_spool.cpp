// SPDX-License-Identifier: MIT
#include "row_spool.h"

#include "conversion_result.h"
#include "file_io.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace plexaroute {
namespace {

constexpr std::size_t kMemoryLimit = 4 << 20;
constexpr std::size_t kReadSize = 1 << 20;

struct RowHeader
{
    std::uint64_t columns;
    std::uint64_t size;     // of the fields
    std::uint64_t lateSize; // of what follows them
};

// Hands on the complete rows at the start of `bytes`; returns how many bytes they took.
std::size_t ReplayRows(std::string_view bytes, const RowSpool::EachRow& each)
{
    std::size_t at = 0;
    RowHeader header;
    // Stops when less than a whole RowHeader remains; a header cut by the end of `bytes` stays for
    // the caller's next call.
    while (bytes.size() - at >= sizeof header) {
        std::memcpy(&header, bytes.data() + at, sizeof header);
        // A row whose fields and late text are not all present also stops the loop, so only
        // complete rows are handed on and the caller keeps the tail.
        if (bytes.size() - at - sizeof header < header.size + header.lateSize) {
            break;
        }
        const std::string_view row = bytes.substr(at + sizeof header, header.size + header.lateSize);
        // The fields are the first `size` bytes and the late text the rest, e.g. header {14, 20,
        // 9}: fields take 20 bytes, late 9, and `at` moves on 24 + 29 = 53.
        each(row.substr(0, header.size), header.columns, row.substr(header.size));
        at += sizeof header + header.size + header.lateSize;
    }
    return at;
}

} // namespace

void FailTemporaryFile(const std::string& what)
{
    throw WriteFailure("Cannot " + what + " a temporary file: " + std::strerror(errno));
}

void SpillToTemporaryFile(int& file, std::string& bytes)
{
    // The file is made only at the first spill, so a table that fits in memory never touches the
    // disk.
    if (file < 0) {
        file = OpenUnnamedTemporaryFile();
        if (file < 0) {
            FailTemporaryFile("create");
        }
    }
    if (!WriteAll(file, bytes)) {
        FailTemporaryFile("write");
    }
    // Emptied only after a full write; a failed write throws first and leaves the bytes in place.
    bytes.clear();
}

RowSpool::~RowSpool()
{
    if (m_file >= 0) {
        ::close(m_file);
    }
}

void RowSpool::row(std::string_view fields, std::size_t columns, std::string_view late)
{
    const RowHeader header{columns, fields.size(), late.size()};
    m_buffer.append(reinterpret_cast<const char*>(&header), sizeof header).append(fields).append(late);
    // The check comes after the append, so the buffer may pass the limit by up to one row before
    // it goes to the file.
    if (m_buffer.size() >= kMemoryLimit) {
        spill();
    }
}

void RowSpool::clear()
{
    m_buffer.clear();
    // The same file is kept open, emptied and rewound, so rows of the next pass are written from
    // its start.
    if (m_file >= 0 && ::ftruncate(m_file, 0) != 0) {
        FailTemporaryFile("empty");
    }
    if (m_file >= 0 && ::lseek(m_file, 0, SEEK_SET) != 0) {
        FailTemporaryFile("rewind");
    }
}

void RowSpool::spill()
{
    SpillToTemporaryFile(m_file, m_buffer);
}

void RowSpool::replay(const EachRow& each)
{
    // Nothing was spilled: every row is still in the buffer, and is handed on from there.
    if (m_file < 0) {
        ReplayRows(m_buffer, each);
        return;
    }
    // Writes the rows still buffered after those in the file, so the file holds every row in
    // order, and leaves the buffer empty, as replayFile needs.
    spill();
    replayFile(each);
}

void RowSpool::replayFile(const EachRow& each)
{
    if (::lseek(m_file, 0, SEEK_SET) != 0) {
        FailTemporaryFile("read");
    }
    // m_buffer holds what was read and not yet handed on: at most a part of one row.
    for (;;) {
        const std::size_t kept = m_buffer.size();
        // Grows by at least kReadSize, or by the kept part, so a row longer than a read still
        // fits: a 3 MiB row kept at 1 MiB grows the buffer to 2, then to 4 MiB.
        m_buffer.resize(kept + std::max(kReadSize, kept));
        const ssize_t count = ::read(m_file, m_buffer.data() + kept, m_buffer.size() - kept);
        // An interrupted read drops the room added for it and tries again.
        if (count < 0 && errno == EINTR) {
            m_buffer.resize(kept);
            continue;
        }
        if (count < 0) {
            FailTemporaryFile("read");
        }
        m_buffer.resize(kept + static_cast<std::size_t>(count));
        if (count == 0) {
            return;
        }
        // Drops the rows handed on; what is left is the start of a row the next read completes.
        m_buffer.erase(0, ReplayRows(m_buffer, each));
    }
}

} // namespace plexaroute
