// SPDX-License-Identifier: MIT
#include "file_io.h"
#include "temp_folder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace plexaroute;
using plexaroute::testing::TempFolder;

namespace {

// Opens an unnamed temporary file with TMPDIR set to `folder`.
int OpenUnnamedTemporaryFileIn(const std::string& folder)
{
    const char* const saved = std::getenv("TMPDIR");
    const std::string savedValue = saved ? saved : "";
    setenv("TMPDIR", folder.c_str(), 1);
    const int descriptor = OpenUnnamedTemporaryFile();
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
    EXPECT_EQ(status.st_nlink, 0u);
    EXPECT_EQ(folder.listing(), "");
    const std::filesystem::path opened = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(descriptor));
    EXPECT_EQ(opened.parent_path(), std::filesystem::canonical(folder.path()));
    ::close(descriptor);
}

} // namespace
