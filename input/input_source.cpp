// SPDX-License-Identifier: MIT
#include "input_source.h"

#include "file_io.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace plexaroute {

ConversionResult ResultOfInputFailure(const InputFailure& failure)
{
    return {ConversionStatus::ParseError, failure.what(), 0, 0};
}

namespace {

[[noreturn]] void ThrowSystemFailure(int error)
{
    throw InputFailure(std::strerror(error));
}

// One read(2), repeated when a signal interrupts it.
std::size_t ReadSomeFrom(int descriptor, std::span<char> buffer)
{
    for (;;) {
        // An empty buffer makes no system call and returns 0. A read interrupted by a signal is
        // tried again; any other error throws with strerror's text.
        const ssize_t count = buffer.empty() ? 0 : ::read(descriptor, buffer.data(), buffer.size());
        if (count >= 0) {
            return static_cast<std::size_t>(count);
        }
        if (errno != EINTR) {
            ThrowSystemFailure(errno);
        }
    }
}

} // namespace

// pread leaves the file offset where it was, and the loop keeps going until the buffer is full or
// pread returns 0. An interrupted call adds nothing and retries. For example, a 100-byte buffer at
// offset 40 of a 90-byte file fills 50 bytes.
std::size_t ReadFileAt(int descriptor, std::span<char> buffer, std::uint64_t offset)
{
    std::size_t filled = 0;
    while (filled < buffer.size()) {
        const ssize_t count =
            ::pread(descriptor, buffer.data() + filled, buffer.size() - filled, static_cast<off_t>(offset + filled));
        if (count == 0) {
            break;
        }
        if (count < 0 && errno != EINTR) {
            ThrowSystemFailure(errno);
        }
        filled += count > 0 ? static_cast<std::size_t>(count) : 0;
    }
    return filled;
}

namespace {

// Standard input is kept whole for a second reading, which needs room in the temporary folder.
[[noreturn]] void ThrowCopyFailure(int error)
{
    throw InputFailure("Cannot keep a copy of standard input in " + TemporaryFolder() + ": " + std::strerror(error));
}

int OpenTemporaryCopy()
{
    const int descriptor = OpenUnnamedTemporaryFile();
    if (descriptor < 0) {
        ThrowCopyFailure(errno);
    }
    return descriptor;
}

// Opens `path` as a regular file and returns its descriptor and size at this moment.
std::pair<int, std::uint64_t> OpenRegularFile(const std::string& path)
{
    // O_NONBLOCK keeps the open of a FIFO or device from blocking before fstat rejects it.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        ThrowSystemFailure(errno);
    }
    struct stat status
    {
    };
    const bool known = ::fstat(descriptor, &status) == 0;
    // errno is saved before close, which could overwrite it.
    const int error = errno;
    if (!known || !S_ISREG(status.st_mode)) {
        ::close(descriptor);
        if (!known) {
            ThrowSystemFailure(error);
        }
        // The descriptor is closed before either throw. A folder gets the EISDIR text; anything
        // else that is not a regular file gets a fixed message.
        throw InputFailure(S_ISDIR(status.st_mode) ? std::strerror(EISDIR) : "Not a regular file");
    }
    posix_fadvise(descriptor, 0, 0, POSIX_FADV_SEQUENTIAL);
    // The size at this moment is returned, so bytes added to the file later are never read.
    return {descriptor, static_cast<std::uint64_t>(status.st_size)};
}

} // namespace

std::size_t InputSource::read(std::span<char> buffer)
{
    const std::size_t filled = fill(buffer);
    m_bytesRead += filled;
    return filled;
}

std::span<const char> InputSource::readView(std::span<char> buffer)
{
    const std::span<const char> view = viewSome(buffer);
    m_bytesRead += view.size();
    return view;
}

std::span<const char> InputSource::viewSome(std::span<char> buffer)
{
    // The default view reads into the caller's buffer and returns the filled prefix.
    return buffer.first(fill(buffer));
}

std::size_t InputSource::fill(std::span<char> buffer)
{
    std::size_t filled = 0;
    // readSome is called until the buffer is full or it returns 0. That is why read returns fewer
    // bytes only at the end.
    while (filled < buffer.size()) {
        const std::size_t count = readSome(buffer.subspan(filled));
        if (count == 0) {
            break;
        }
        filled += count;
    }
    return filled;
}

void InputSource::rewind()
{
    // The counter is reset only after rewindToStart returns; a failed rewind throws and keeps it.
    rewindToStart();
    m_bytesRead = 0;
}

std::size_t MemorySource::readSome(std::span<char> buffer)
{
    // The count is clamped to what is left, so at the end it is 0 and nothing is copied.
    const std::size_t count = std::min(buffer.size(), m_document.size() - m_position);
    std::memcpy(buffer.data(), m_document.data() + m_position, count);
    m_position += count;
    return count;
}

// The current offset is the start that rewinds return to. It is -1 when the descriptor cannot
// seek.
DescriptorSource::DescriptorSource(int descriptor, std::optional<std::uint64_t> size)
    : m_descriptor(descriptor), m_size(size), m_start(::lseek(descriptor, 0, SEEK_CUR))
{
}

std::size_t DescriptorSource::readSome(std::span<char> buffer)
{
    // With a size, the request shrinks to what is left, so at the size it becomes 0 and
    // ReadSomeFrom reports the end without reading.
    const std::size_t wanted =
        m_size ? static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), *m_size - m_position)) : buffer.size();
    const std::size_t count = ReadSomeFrom(m_descriptor, buffer.first(wanted));
    m_position += count;
    return count;
}

void DescriptorSource::rewindToStart()
{
    // A descriptor that could not seek at construction fails the rewind with ESPIPE.
    if (m_start < 0 || ::lseek(m_descriptor, m_start, SEEK_SET) != m_start) {
        ThrowSystemFailure(m_start < 0 ? ESPIPE : errno);
    }
    m_position = 0;
}

SpooledSource::SpooledSource(int descriptor) : m_descriptor(descriptor), m_spool(OpenTemporaryCopy()) {}

SpooledSource::~SpooledSource()
{
    ::close(m_spool);
}

std::size_t SpooledSource::readSome(std::span<char> buffer)
{
    // After a rewind, bytes already copied are read back from the copy. A short pread means the
    // copy lost bytes.
    if (m_position < m_spooled) {
        const std::size_t wanted =
            static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), m_spooled - m_position));
        if (ReadFileAt(m_spool, buffer.first(wanted), m_position) != wanted) {
            throw InputFailure("The temporary copy of the input is shorter than what was read");
        }
        m_position += wanted;
        return wanted;
    }
    // Past the copy, new bytes come from the descriptor, are appended, and move the position to
    // the copy's end.
    const std::size_t count = ReadSomeFrom(m_descriptor, buffer);
    // The copy is only ever read with pread, so its file position stays at its end, where these go.
    if (!WriteAll(m_spool, {buffer.data(), count})) {
        ThrowCopyFailure(errno);
    }
    m_spooled += count;
    m_position = m_spooled;
    return count;
}

int SpooledSource::spoolToTheEnd()
{
    std::vector<char> buffer(256 * 1024);
    // Starting at the copy's end makes every readSome take the descriptor until it ends. The
    // source is left at its end until the next rewind.
    m_position = m_spooled;
    while (readSome(buffer) > 0) {
    }
    return m_spool;
}

// Delegating lets one OpenRegularFile call give both the descriptor and the size.
FileSource::FileSource(const std::string& path) : FileSource(OpenRegularFile(path)) {}

// The base does not own the descriptor, so a separate copy is kept for the destructor to close.
FileSource::FileSource(std::pair<int, std::uint64_t> opened)
    : DescriptorSource(opened.first, opened.second), m_ownedDescriptor(opened.first)
{
}

FileSource::~FileSource()
{
    ::close(m_ownedDescriptor);
}

std::unique_ptr<InputSource> InputSource::openEntry(const std::string&) const
{
    // Only sources that are archive entries can open other entries.
    throw InputFailure("The document is not in an archive");
}

} // namespace plexaroute
