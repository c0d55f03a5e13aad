// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace plexaroute {

// The folder for temporary files: $TMPDIR when it is set and not empty, else /tmp.
std::string TemporaryFolder();

// Opens a file in the temporary folder, for reading and writing, that no name refers to: it
// vanishes when closed, even when the process dies. It is closed on exec, so that no program the
// process starts keeps it, and its disk space, after the process is done with it. Where the file
// system cannot make an unnamed file, a named one is made and its name removed at once. Returns
// the descriptor, or -1 with errno set.
int OpenUnnamedTemporaryFile();

// Writes all of `bytes` to `descriptor`, going on after a partial write or a signal. Returns false
// with errno set when a write fails.
bool WriteAll(int descriptor, std::string_view bytes);

} // namespace plexaroute
