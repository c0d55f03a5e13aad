// SPDX-License-Identifier: MIT
#include "blank_run.h"

#include "conversion_result.h"
#include "file_io.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace plexaroute {
namespace {

[[noreturn]] void FailTemporaryFile(int error)
{
    throw WriteFailure(std::string("Cannot keep white space in a temporary file: ") + std::strerror(error));
}

} // namespace

BlankRun::~BlankRun()
{
    if (m_file >= 0) {
        ::close(m_file);
    }
}

void BlankRun::append(std::string_view blanks)
{
    if (m_file < 0) {
        m_file = OpenUnnamedTemporaryFile();
        if (m_file < 0) {
            FailTemporaryFile(errno);
        }
    }
    // The file is reused from its start for every run, so it never holds more than the longest.
    if ((m_size == 0 && ::lseek(m_file, 0, SEEK_SET) != 0) || !WriteAll(m_file, blanks)) {
        FailTemporaryFile(errno);
    }
    m_size += blanks.size();
}

void BlankRun::moveInFrontOf(std::string& value)
{
    // The run is read straight into the room made for it at the front of `value`.
    const std::size_t runSize = static_cast<std::size_t>(m_size);
    value.insert(0, runSize, ' ');
    for (std::size_t at = 0; at < runSize;) {
        const ssize_t count = ::pread(m_file, value.data() + at, runSize - at, static_cast<off_t>(at));
        if (count <= 0 && !(count < 0 && errno == EINTR)) {
            FailTemporaryFile(count == 0 ? EIO : errno);
        }
        at += count > 0 ? static_cast<std::size_t>(count) : 0;
    }
    m_size = 0;
}

} // namespace plexaroute
