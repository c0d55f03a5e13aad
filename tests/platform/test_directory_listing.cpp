// SPDX-License-Identifier: MIT
#include "directory_listing.h"
#include "file_tree.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace plexaroute;
using plexaroute::testing::FileTree;

namespace {

TEST(DirectoryListing, OrderFoldsAsciiCaseOnlyAndBreaksTiesByExactName)
{
    // Case is folded to upper: "Z" (0x5A) sorts before "_x" (0x5F), which folding to lower (0x7A)
    // would reverse. "10" precedes "9" byte by byte, "A" precedes "a" as a tie, and É and é are
    // not folded, so they keep byte order.
    const std::vector<std::string> expected = {"10",    "9",     "A", "a",  "a b",      "b",
                                               "B.kml", "b.kml", "Z", "_x", "\xc3\x89", "\xc3\xa9"};
    auto names = expected;
    // Reversing first ensures the sort has to move every name.
    std::reverse(names.begin(), names.end());
    std::sort(names.begin(), names.end(), ListedBefore);
    EXPECT_EQ(names, expected);
}

TEST(DirectoryListing, NamesInOrderWithFoldersFollowedThroughLinks)
{
    // A folder, a file, a link to the folder, a dangling link and a FIFO.
    const FileTree tree({"b.kml", "A/", "link@ -> A", "dangling@ -> nowhere", "pipe|"});
    std::error_code error;
    const auto entries = ListDirectory(tree.Root(), error);
    EXPECT_FALSE(error);
    std::vector<std::string> names;
    std::vector<bool> folders;
    for (const auto& entry : entries) {
        names.push_back(entry.name);
        folders.push_back(entry.folder.has_value());
    }
    // Entries come sorted by ListedBefore. Only "A" and the link that reaches it count as folders;
    // the dangling link and the FIFO do not.
    EXPECT_EQ(names, (std::vector<std::string>{"A", "b.kml", "dangling", "link", "pipe"}));
    EXPECT_EQ(folders, (std::vector<bool>{true, false, false, true, false}));
    // The link's folder identity equals that of "A", the folder it leads to, and reading through
    // "link/" gives the same identity.
    EXPECT_EQ(entries[0].folder, entries[3].folder);
    EXPECT_EQ(ReadFolderIdentity(tree / "link/", error), entries[0].folder);
}

TEST(DirectoryListing, FailuresSayWhy)
{
    const FileTree tree({"file.kml"});
    std::error_code error;
    // A failure returns an empty listing, or nullopt for an identity, and sets error to the
    // system's reason, here for a missing path and for a file where a folder is expected.
    EXPECT_TRUE(ListDirectory(tree / "missing", error).empty());
    EXPECT_EQ(error, std::errc::no_such_file_or_directory);
    EXPECT_TRUE(ListDirectory(tree / "file.kml", error).empty());
    EXPECT_EQ(error, std::errc::not_a_directory);
    EXPECT_EQ(ReadFolderIdentity(tree / "file.kml", error), std::nullopt);
    EXPECT_EQ(error, std::errc::not_a_directory);
    EXPECT_EQ(ReadFolderIdentity(tree / "missing", error), std::nullopt);
    EXPECT_EQ(error, std::errc::no_such_file_or_directory);
}

} // namespace
