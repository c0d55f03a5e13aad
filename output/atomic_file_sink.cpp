// SPDX-License-Identifier: MIT
#include "atomic_file_sink.h"

#include "conversion_result.h"
#include "file_io.h"
#include "paths.h"
#include "utf8.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace plexaroute {
namespace {

std::string SystemReason(int error)
{
    return std::strerror(error);
}

// Follows a chain of symbolic links to the file it names (which need not exist yet).
std::string ResolveLinks(const std::string& path)
{
    namespace fs = std::filesystem;
    fs::path current = path;
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code error;
        if (!fs::is_symlink(fs::symlink_status(current, error))) {
            return current.string();
        }
        const fs::path target = fs::read_symlink(current, error);
        if (error) {
            return current.string();
        }
        current = target.is_absolute() ? target : current.parent_path() / target;
    }
    return current.string();
}

// The longest name a folder entry may have on the file systems in use.
constexpr std::size_t kLongestName = 255;

// A hidden name beside the target, unique by the process, a counter and the attempt. It starts with
// the target's name, cut short (at a character's start) where the whole would be longer than a
// name may be, so that any target that may be written has a temporary name that may too.
std::string TemporaryPathBeside(const std::string& path, unsigned attempt)
{
    static std::atomic<unsigned> counter{0};
    std::string suffix = ".";
    suffix.append(std::to_string(getpid())).append("-").append(std::to_string(counter++));
    suffix.append("-").append(std::to_string(attempt)).append(".tmp");
    std::string name = GetFileName(path);
    const std::size_t room = kLongestName - 1 - suffix.size();
    name.resize(Utf8CutLength(name, room));
    std::string temporary = GetFolderPath(path);
    temporary.append(".").append(name).append(suffix);
    return temporary;
}

void WriteOrThrow(int descriptor, std::string_view bytes)
{
    if (!WriteAll(descriptor, bytes)) {
        throw WriteFailure(SystemReason(errno));
    }
}

} // namespace

void DescriptorByteSink::write(std::string_view bytes)
{
    WriteOrThrow(m_descriptor, bytes);
}

AtomicFileSink::AtomicFileSink(const std::string& targetPath, OutputWriting writing)
    : m_resolvedPath(ResolveLinks(targetPath)), m_writing(writing)
{
    struct stat existing
    {
    };
    const bool exists = ::stat(m_resolvedPath.c_str(), &existing) == 0;
    if (exists) {
        if (!S_ISREG(existing.st_mode)) {
            fail(S_ISDIR(existing.st_mode) ? SystemReason(EISDIR) : "Not a regular file");
        }
        // Ask the file system whether the user may write the target, as writing it in place would.
        const int probe = ::open(m_resolvedPath.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (probe < 0) {
            fail(SystemReason(errno));
        }
        ::close(probe);
    }
    for (unsigned attempt = 0; m_descriptor < 0; ++attempt) {
        m_temporaryPath = TemporaryPathBeside(m_resolvedPath, attempt);
        m_removedOnSignal.record(m_temporaryPath);
        m_descriptor = ::open(m_temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_descriptor < 0 && (errno != EEXIST || attempt > 100)) {
            fail(SystemReason(errno));
        }
    }
    if (exists) {
        // Ownership can only be kept by a privileged user; the permissions always are.
        [[maybe_unused]] const int ignored = ::fchown(m_descriptor, existing.st_uid, existing.st_gid);
        if (::fchmod(m_descriptor, existing.st_mode & 07777) != 0) {
            const int error = errno;
            discard();
            fail(SystemReason(error));
        }
    }
}

AtomicFileSink::~AtomicFileSink()
{
    discard();
}

void AtomicFileSink::write(std::string_view bytes)
{
    if (m_writing == OutputWriting::OnCallingThread) {
        WriteOrThrow(m_descriptor, bytes);
        return;
    }
    std::string copy(bytes); // the writer thread writes buffers it holds
    writeBuffer(copy);
}

void AtomicFileSink::writeBuffer(std::string& buffer)
{
    if (m_writing == OutputWriting::OnCallingThread) {
        write(buffer); // the buffer, written, is the one to fill again
        return;
    }
    if (!m_writer) {
        m_writer = std::make_unique<BackgroundWriter>(m_descriptor);
    }
    m_writer->take(buffer);
}

void AtomicFileSink::commit()
{
    if (m_writer) {
        m_writer->finish();
        m_writer.reset();
    }
    const int descriptor = m_descriptor;
    m_descriptor = -1;
    if (::close(descriptor) != 0 || ::rename(m_temporaryPath.c_str(), m_resolvedPath.c_str()) != 0) {
        const int error = errno;
        ::unlink(m_temporaryPath.c_str());
        m_removedOnSignal.forget();
        m_temporaryPath.clear();
        fail(SystemReason(error));
    }
    m_removedOnSignal.forget();
    m_temporaryPath.clear();
}

void AtomicFileSink::fail(const std::string& reason) const
{
    throw WriteFailure(reason);
}

void AtomicFileSink::discard()
{
    m_writer.reset();
    if (m_descriptor >= 0) {
        ::close(m_descriptor);
        m_descriptor = -1;
    }
    if (!m_temporaryPath.empty()) {
        ::unlink(m_temporaryPath.c_str());
        m_removedOnSignal.forget();
        m_temporaryPath.clear();
    }
}

} // namespace plexaroute
