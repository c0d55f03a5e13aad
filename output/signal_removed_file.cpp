// SPDX-License-Identifier: MIT
#include "signal_removed_file.h"

#include <atomic>
#include <climits>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace plexaroute {
namespace {

// One slot per file being written at once: kml2csv writes at most 1,024 files at a time.
constexpr int kSlots = 1024;

// A slot is claimed Free -> Writing, filled, then Ready; the handler takes a Ready slot to Removing,
// so no thread rewrites a path the handler is reading.
enum SlotState : int
{
    Free,
    Writing,
    Ready,
    Removing
};

std::atomic<int> g_states[kSlots];
char g_paths[kSlots][PATH_MAX];

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

void RemoveAndEnd(int signal)
{
    for (int slot = 0; slot < kSlots; ++slot) {
        int expected = Ready;
        if (g_states[slot].compare_exchange_strong(expected, Removing)) {
            ::unlink(g_paths[slot]);
        }
    }
    // The handler was installed with SA_RESETHAND: the signal, blocked until the handler returns,
    // then ends the process by its default action.
    ::raise(signal);
}

} // namespace

void RemoveTemporaryFilesOnSignals()
{
    for (const int signal : kSignals) {
        struct sigaction current
        {
        };
        if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) {
            continue;
        }
        struct sigaction action
        {
        };
        action.sa_handler = RemoveAndEnd;
        sigfillset(&action.sa_mask);
        action.sa_flags = SA_RESETHAND;
        ::sigaction(signal, &action, nullptr);
    }
}

void SignalRemovedFile::record(const std::string& path)
{
    forget();
    if (path.size() >= PATH_MAX) {
        return;
    }
    for (int slot = 0; slot < kSlots; ++slot) {
        int expected = Free;
        if (g_states[slot].compare_exchange_strong(expected, Writing)) {
            std::memcpy(g_paths[slot], path.c_str(), path.size() + 1);
            g_states[slot].store(Ready);
            m_slot = slot;
            return;
        }
    }
}

void SignalRemovedFile::forget()
{
    if (m_slot >= 0) {
        // Fails only while the handler removes the file, as the process ends.
        int expected = Ready;
        g_states[m_slot].compare_exchange_strong(expected, Free);
        m_slot = -1;
    }
}

} // namespace plexaroute
