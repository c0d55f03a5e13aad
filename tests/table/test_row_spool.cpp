// SPDX-License-Identifier: MIT
#include "row_spool.h"

#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace plexaroute;

namespace {

// The descriptors of the regular files this process has open that no name refers to.
std::vector<int> UnnamedFiles()
{
    std::vector<int> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        const int descriptor = std::stoi(entry.path().filename().string());
        struct stat status
        {
        };
        if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) && status.st_nlink == 0) {
            found.push_back(descriptor);
        }
    }
    return found;
}

// A program started while a table is written (the window opens a folder in the file manager, for one) must
// not inherit the spool's file: its disk space would stay taken for as long as that program runs.
TEST(RowSpool, FileOfRowsBeyondMemoryIsNotInheritedByPrograms)
{
    ASSERT_EQ(UnnamedFiles(), std::vector<int>{});
    RowSpool spool;
    const std::string fields(1 << 20, 'x');
    for (int i = 0; i < 5; ++i) {
        spool.row(fields, 1, {});
    }
    const std::vector<int> files = UnnamedFiles();
    ASSERT_EQ(files.size(), 1u) << "the rows beyond 4 MiB go to one temporary file";
    EXPECT_NE(::fcntl(files[0], F_GETFD) & FD_CLOEXEC, 0);
}

} // namespace
