// SPDX-License-Identifier: MIT
#include "child_program.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/mman.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace plexaroute::testing {
namespace {

// The child's writes leave the shared file offset at the end, so the descriptor is rewound before
// reading. Reading in 64 KiB chunks stops at end of file or at the first error, keeping what was
// read.
std::string ReadAll(int descriptor)
{
    std::string text;
    char buffer[65536];
    ::lseek(descriptor, 0, SEEK_SET);
    for (ssize_t count; (count = ::read(descriptor, buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<std::size_t>(count));
    }
    return text;
}

// The in-memory file is close-on-exec, so it reaches a child only through an explicit dup2.
// Creation failure throws std::runtime_error.
int MemoryFile(const char* name)
{
    const int descriptor = memfd_create(name, MFD_CLOEXEC);
    if (descriptor < 0) {
        throw std::runtime_error("memfd_create failed");
    }
    return descriptor;
}

} // namespace

ChildProgram::ChildProgram(const std::vector<std::string>& argv, const std::string& input,
                           const std::string& outputFile)
    : m_out(MemoryFile("stdout")), m_err(MemoryFile("stderr"))
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, input.c_str(), O_RDONLY, 0);
    if (outputFile.empty()) {
        // A dup2 copy does not carry close-on-exec, so the child keeps the memory file as its
        // standard output.
        posix_spawn_file_actions_adddup2(&actions, m_out, STDOUT_FILENO);
    } else {
        // An output file is created or truncated, with mode 0644 before the umask applies.
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
    }
    posix_spawn_file_actions_adddup2(&actions, m_err, STDERR_FILENO);
    std::vector<char*> arguments;
    for (const std::string& argument : argv) {
        // posix_spawn takes non-const char pointers, and the strings in `argv` outlive the call.
        // The array must end with the null pointer pushed below.
        arguments.push_back(const_cast<char*>(argument.c_str()));
    }
    arguments.push_back(nullptr);
    // The program starts with every signal's default action, whatever the test runner ignores.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t all;
    // The signal set takes effect only together with the POSIX_SPAWN_SETSIGDEF flag set next.
    sigfillset(&all);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    // posix_spawn does not search PATH, so the first argument must be a path to the program. The
    // call returns an error number, not errno.
    const int error = posix_spawn(&m_pid, arguments[0], &actions, &attributes, arguments.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        throw std::runtime_error("cannot start " + argv.front());
    }
}

// m_pid is still positive only when wait() has not reaped the child. It is killed and then reaped
// so that no zombie is left.
ChildProgram::~ChildProgram()
{
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    ::close(m_out);
    ::close(m_err);
}

// waitpid with WNOHANG returns 0 while the child runs, so the loop polls every 5 ms until it ends
// or the hang guard passes.
ProgramRun ChildProgram::wait(int hangGuardSeconds)
{
    ProgramRun run;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(hangGuardSeconds);
    int status = 0;
    while (::waitpid(m_pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > giveUp) {
            // A child killed here reports exitCode -1, signal SIGKILL and hung true.
            run.hung = true;
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Clearing the pid stops the destructor from signalling a reaped and possibly reused process
    // id, so wait() is meant to be called once.
    m_pid = -1;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    // When standard output went to a file, m_out stays empty and `out` is empty.
    run.out = ReadAll(m_out);
    run.err = ReadAll(m_err);
    return run;
}

ProgramRun RunProgram(const std::vector<std::string>& argv, const std::string& input, const std::string& outputFile)
{
    return ChildProgram(argv, input, outputFile).wait();
}

// GNU time's "%M" writes the peak resident set size in kilobytes to the -o file. /proc/self/fd/N,
// opened inside the child, names the child's inherited copy of the memory file.
ProgramRun RunMeasuringMemory(const std::vector<std::string>& argv)
{
    const int report = MemoryFile("time");
    std::vector<std::string> timed{"/usr/bin/time", "-f", "%M", "-o", "/proc/self/fd/" + std::to_string(report)};
    timed.insert(timed.end(), argv.begin(), argv.end());
    // The child's own descriptor table holds the report under the same number: it is not closed on exec.
    ::fcntl(report, F_SETFD, 0);
    ProgramRun run = RunProgram(timed);
    // atol reads the leading number, so an empty or unreadable report gives 0.
    run.maxRssKb = std::atol(ReadAll(report).c_str());
    ::close(report);
    return run;
}

} // namespace plexaroute::testing
