// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace plexaroute {

// Makes SIGINT, SIGTERM, SIGHUP and SIGPIPE remove every SignalRemovedFile recorded at that moment,
// then end the process as the signal does by default (so that its exit status tells the signal).
// A signal the process was started ignoring stays ignored. Call it once, early in main().
void RemoveTemporaryFilesOnSignals();

// A temporary file that a signal ending the process removes while it is recorded. The path is kept
// in storage that the signal handler reads without allocating, so the handler stays
// async-signal-safe. Only SIGKILL (and a crash) can leave such a file behind.
class SignalRemovedFile
{
public:
    SignalRemovedFile() = default;
    ~SignalRemovedFile() { forget(); }
    SignalRemovedFile(const SignalRemovedFile&) = delete;
    SignalRemovedFile& operator=(const SignalRemovedFile&) = delete;

    // Records `path`, in place of the path recorded before. Record it before the file is created.
    void record(const std::string& path);
    // The file was renamed or removed: a signal leaves it alone.
    void forget();

private:
    int m_slot = -1;
};

} // namespace plexaroute
