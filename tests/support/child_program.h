// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace plexaroute::testing {

// True when this build runs under AddressSanitizer, whose shadow memory and quarantine make
// resident-memory figures meaningless.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kUnderAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kUnderAddressSanitizer = true;
#else
inline constexpr bool kUnderAddressSanitizer = false;
#endif
#else
inline constexpr bool kUnderAddressSanitizer = false;
#endif

// How a program run ended.
struct ProgramRun
{
    int exitCode = -1; // -1 when it did not exit normally (killed by a signal)
    int signal = 0;    // the signal that ended it, 0 when it exited
    bool hung = false; // still running after the hang guard; it was killed
    long maxRssKb = 0; // its peak resident memory
    std::string out;   // standard output, unless sent to a file
    std::string err;   // standard error
};

// A program started with its standard output and error captured in memory.
class ChildProgram
{
public:
    // `input` is read as standard input; a non-empty `outputFile` receives standard output.
    explicit ChildProgram(const std::vector<std::string>& argv, const std::string& input = "/dev/null",
                          const std::string& outputFile = "");
    // Kills the program when it is still running.
    ~ChildProgram();
    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;

    pid_t pid() const { return m_pid; }
    // Waits for the end; kills a program still running after `hangGuardSeconds` and says so.
    ProgramRun wait(int hangGuardSeconds = 600);

private:
    pid_t m_pid = -1;
    int m_out = -1;
    int m_err = -1;
};

// Runs a program to its end (see ChildProgram).
ProgramRun RunProgram(const std::vector<std::string>& argv, const std::string& input = "/dev/null",
                      const std::string& outputFile = "");

// Runs a program to its end under /usr/bin/time, which reports the program's own peak memory (a
// program started directly from the test would also count the test's memory before the exec).
ProgramRun RunMeasuringMemory(const std::vector<std::string>& argv);

} // namespace plexaroute::testing
