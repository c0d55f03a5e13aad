// SPDX-License-Identifier: MIT
#include "file_attributes.h"
#include "file_tree.h"

#include <gtest/gtest.h>

using namespace plexaroute;
using plexaroute::testing::FileTree;

namespace {

TEST(FileAttributes, GivenByTypeModeAndName)
{
    // A read-only file, a hidden file, both at once, folders of each kind, links to a file and to
    // a folder, a dangling link and a FIFO.
    const FileTree tree({"plain.kml", "readonly.kml 0444", ".hidden.kml", ".hidden-readonly 0444", "folder/",
                         ".dotfolder/", "readonly-folder/ 0555", "link.kml@ -> plain.kml", ".folder-link@ -> folder",
                         "dangling@ -> missing", "pipe|"});
    // By the table, read-only adds 1 to the plain value (32 to 33, 16 to 17), a leading dot adds
    // 2, and a link adds 1024 to its target's value. A dangling link is 1024 alone and a FIFO is
    // 0.
    const struct
    {
        const char* entry;
        unsigned expected;
    } cases[] = {
        {"plain.kml", 32},      {"readonly.kml", 33}, {".hidden.kml", 34}, {".hidden-readonly", 35}, {"folder", 16},
        {"folder/", 16},        {".dotfolder", 18},   {".dotfolder/", 18}, {"readonly-folder", 17},  {"link.kml", 1056},
        {".folder-link", 1042}, {"dangling", 1024},   {"pipe", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        EXPECT_EQ(ReadFileAttributes(tree / c.entry), c.expected);
    }
    // A missing path and the empty path give no value at all.
    EXPECT_EQ(ReadFileAttributes(tree / "missing"), std::nullopt);
    EXPECT_EQ(ReadFileAttributes(""), std::nullopt);
}

} // namespace
