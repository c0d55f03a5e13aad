// SPDX-License-Identifier: MIT
#include "input_source.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plexaroute {
namespace {

[[noreturn]] void ThrowSystemFailure(int error)
{
    // The message is the system's text for the error number passed in.
    throw InputFailure(std::strerror(error));
}

// Opens `path` as a regular file and returns its descriptor and size at this moment.
std::pair<int, std::uint64_t> OpenRegularFile(const std::string& path)
{
    // O_NONBLOCK keeps the open from blocking on a FIFO before the regular-file check can reject
    // it; O_CLOEXEC keeps the descriptor out of child processes.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        ThrowSystemFailure(errno);
    }
    struct stat status
    {
    };
    const bool known = ::fstat(descriptor, &status) == 0;
    // errno is saved before close() can overwrite it.
    const int error = errno;
    if (!known || !S_ISREG(status.st_mode)) {
        ::close(descriptor);
        if (!known) {
            ThrowSystemFailure(error);
        }
        // The descriptor is already closed here; a directory gets the system's message for EISDIR,
        // and any other non-regular file gets the fixed text.
        throw InputFailure(S_ISDIR(status.st_mode) ? std::strerror(EISDIR) : "Not a regular file");
    }
    // Only a hint about the access pattern; its result is not checked.
    posix_fadvise(descriptor, 0, 0, POSIX_FADV_SEQUENTIAL);
    // This size bounds every later read, so bytes appended to the file after opening are not read.
    return {descriptor, static_cast<std::uint64_t>(status.st_size)};
}

} // namespace

std::size_t InputSource::read(std::span<char> buffer)
{
    std::size_t filled = 0;
    // readSome may return fewer bytes than asked for, so the loop goes on until the buffer is full
    // or a read returns 0 at the end of input.
    while (filled < buffer.size()) {
        const std::size_t count = readSome(buffer.subspan(filled));
        if (count == 0) {
            break;
        }
        filled += count;
    }
    m_bytesRead += filled;
    return filled;
}

void InputSource::rewind()
{
    // If rewinding throws, the byte count keeps its old value.
    rewindToStart();
    m_bytesRead = 0;
}

std::size_t MemorySource::readSome(std::span<char> buffer)
{
    // m_position never passes the document's size, so at the end count is 0 and nothing is copied.
    const std::size_t count = std::min(buffer.size(), m_document.size() - m_position);
    std::memcpy(buffer.data(), m_document.data() + m_position, count);
    m_position += count;
    return count;
}

std::size_t DescriptorSource::readSome(std::span<char> buffer)
{
    // With a known size the read is capped at the bytes left; once they are used up, wanted is 0,
    // read() is not called, and 0 means the end of input.
    const std::size_t wanted =
        m_size ? static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), *m_size - m_position)) : buffer.size();
    for (;;) {
        const ssize_t count = wanted == 0 ? 0 : ::read(m_descriptor, buffer.data(), wanted);
        if (count >= 0) {
            m_position += static_cast<std::uint64_t>(count);
            return static_cast<std::size_t>(count);
        }
        // A read interrupted by a signal is tried again; any other error throws InputFailure.
        if (errno != EINTR) {
            ThrowSystemFailure(errno);
        }
    }
}

void DescriptorSource::rewindToStart()
{
    // On a pipe lseek fails, so the rewind throws InputFailure.
    if (::lseek(m_descriptor, 0, SEEK_SET) != 0) {
        ThrowSystemFailure(errno);
    }
    m_position = 0;
}

// The delegating constructor opens the file once and hands the same descriptor to the base and to
// m_ownedDescriptor.
FileSource::FileSource(const std::string& path) : FileSource(OpenRegularFile(path)) {}

FileSource::FileSource(std::pair<int, std::uint64_t> opened)
    : DescriptorSource(opened.first, opened.second), m_ownedDescriptor(opened.first)
{
}

// Closes the descriptor that OpenRegularFile opened.
FileSource::~FileSource()
{
    ::close(m_ownedDescriptor);
}

} // namespace plexaroute
