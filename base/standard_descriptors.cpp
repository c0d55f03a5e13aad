// SPDX-License-Identifier: MIT
#include "standard_descriptors.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace plexaroute {

void FillClosedStandardDescriptors()
{
    for (int descriptor = STDIN_FILENO; descriptor <= STDERR_FILENO; ++descriptor) {
        if (::fcntl(descriptor, F_GETFD) >= 0 || errno != EBADF) {
            continue;
        }
        const int filler = ::open("/dev/null", descriptor == STDIN_FILENO ? O_WRONLY : O_RDONLY);
        // The lowest free number is this one, since those below it are open by now.
        if (filler >= 0 && filler != descriptor) {
            ::dup2(filler, descriptor);
            ::close(filler);
        }
    }
}

} // namespace plexaroute
