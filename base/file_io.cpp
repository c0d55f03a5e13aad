// SPDX-License-Identifier: MIT
#include "file_io.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace plexaroute {

std::string TemporaryFolder()
{
    const char* folder = std::getenv("TMPDIR");
    // A set but empty TMPDIR counts as unset, so the result is never an empty folder name.
    return folder && *folder ? folder : "/tmp";
}

int OpenUnnamedTemporaryFile()
{
    const std::string folder = TemporaryFolder();
    int descriptor = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    // Where the kernel or file system lacks O_TMPFILE, the open fails with one of these codes. Any
    // other failure, such as a missing folder, is returned as it is, with no fallback.
    if (descriptor < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        std::string name = folder + "/.plexaroute-XXXXXX";
        // mkostemp fills in the six X's in place, so name then holds the real path for the unlink.
        // Unlinking at once leaves the descriptor as the only reference to the file.
        descriptor = ::mkostemp(name.data(), O_CLOEXEC);
        if (descriptor >= 0) {
            ::unlink(name.c_str());
        }
    }
    return descriptor;
}

bool WriteAll(int descriptor, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
        // A signal came before anything was written, so the same bytes are tried again.
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written < 0) {
            return false;
        }
        if (written == 0) {
            // Trying again would loop forever; a device with no room left is the likely cause.
            errno = ENOSPC;
            return false;
        }
        // After a partial write the loop goes on with the rest: 10 bytes with 4 written leaves 6.
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

} // namespace plexaroute
