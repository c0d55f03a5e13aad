// SPDX-License-Identifier: MIT
#include "file_io.h"
#include "temp_folder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace plexaroute;
using plexaroute::testing::TempFolder;

namespace {

// Opens an unnamed temporary file with TMPDIR set to `folder`.
int OpenUnnamedTemporaryFileIn(const std::string& folder)
{
    // TMPDIR is saved, pointed at the folder for the one call, then restored or unset as it was.
    const char* const saved = std::getenv("TMPDIR");
    const std::string savedValue = saved ? saved : "";
    setenv("TMPDIR", folder.c_str(), 1);
    const int descriptor = OpenUnnamedTemporaryFile();
    // errno is captured before setenv or unsetenv can change it, then put back for the caller.
    const int error = errno;
    saved ? setenv("TMPDIR", savedValue.c_str(), 1) : unsetenv("TMPDIR");
    errno = error;
    return descriptor;
}

TEST(UnnamedTemporaryFile, IsInTheTemporaryFolderWithNoNameAndClosedOnExec)
{
    TempFolder folder;
    const int descriptor = OpenUnnamedTemporaryFileIn(folder.path());
    ASSERT_GE(descriptor, 0) << std::strerror(errno);
    EXPECT_NE(::fcntl(descriptor, F_GETFD) & FD_CLOEXEC, 0) << "a program the process starts would keep it open";
    struct stat status
    {
    };
    ASSERT_EQ(::fstat(descriptor, &status), 0);
    // A link count of 0 means the file has no name in any folder.
    EXPECT_EQ(status.st_nlink, 0u);
    EXPECT_EQ(folder.listing(), "");
    // Linux's /proc/self/fd link shows which folder the file was opened in; canonical resolves
    // links in the folder's own path.
    const std::filesystem::path opened = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(descriptor));
    EXPECT_EQ(opened.parent_path(), std::filesystem::canonical(folder.path()));
    ::close(descriptor);
}

TEST(WriteAll, WritesEveryByteOrSaysWhyNot)
{
    const int file = OpenUnnamedTemporaryFile();
    ASSERT_GE(file, 0) << std::strerror(errno);
    // 3 MiB, so one write call may not take every byte.
    const std::string bytes(3 << 20, 'x');
    EXPECT_TRUE(WriteAll(file, bytes));
    struct stat status
    {
    };
    ASSERT_EQ(::fstat(file, &status), 0);
    EXPECT_EQ(static_cast<std::size_t>(status.st_size), bytes.size());
    ::close(file);

    // Every write to /dev/full fails with ENOSPC, which WriteAll must leave in errno.
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0) << std::strerror(errno);
    EXPECT_FALSE(WriteAll(full, bytes));
    EXPECT_EQ(errno, ENOSPC);
    ::close(full);
}

} // namespace
