// SPDX-License-Identifier: MIT
#include "file_listing.h"
#include "file_tree.h"
#include "wildcard.h"

#include <cstdio>
#include <gtest/gtest.h>

using namespace plexaroute;
using plexaroute::testing::FileTree;
using plexaroute::testing::RunningAsRoot;

namespace {

// Zero-pads to three digits, so 7 gives "f007.kml". The 16-byte buffer holds every name for 0 to
// 100 with room to spare.
std::string Numbered(int i)
{
    char name[16];
    std::snprintf(name, sizeof name, "f%03d.kml", i);
    return name;
}

// The files are created from 100 down to 0 while the expected list is ascending, so the listing is
// proven sorted rather than left in creation order.
TEST(ListFilesInFolder, GrowsPastAHundredNamesInListingOrder)
{
    std::vector<std::string> lines{"sub/", "other.txt"};
    std::vector<std::string> expected;
    for (int i = 100; i >= 0; --i) {
        lines.push_back(Numbered(i));
        // Inserting at the front reverses the descending loop, giving f000.kml through f100.kml:
        // 101 names.
        expected.insert(expected.begin(), Numbered(i));
    }
    const FileTree tree(lines);
    std::error_code error;
    // On success the error out-parameter is left clear.
    EXPECT_EQ(ListFilesInFolder(tree.Root(), "*.kml", &error), expected);
    EXPECT_FALSE(error);
    // A trailing separator on the folder and an upper-case pattern change nothing.
    EXPECT_EQ(ListFilesInFolder(tree.Root() + '/', "*.KML"), expected);
    // 101 numbered files plus "other.txt" make 102. "sub/" is a folder and is not counted.
    EXPECT_EQ(ListFilesInFolder(tree.Root(), "*.*").size(), 102u);
    EXPECT_TRUE(ListFilesInFolder(tree.Root(), "*.kmz").empty());
}

TEST(ListFilesInFolder, UnreadableFolderGivesNoNamesAndSaysWhy)
{
    const FileTree tree;
    std::error_code error;
    // A folder that cannot be listed yields an empty list, and the reason comes through the error
    // pointer.
    EXPECT_TRUE(ListFilesInFolder(tree / "missing", "*.*", &error).empty());
    EXPECT_EQ(error, std::errc::no_such_file_or_directory);
}

TEST(Wildcard, MatchesAsUsersExpect)
{
    const struct
    {
        const char* name;
        const char* pattern;
        bool expected;
    } cases[] = {
        {"a.kml", "*.kml", true},
        {"A.KML", "*.kml", true},
        {"a.kml", "*.KmL", true},
        {"a.kml.bak", "*.kml", false},
        {"kml", "*.kml", false},
        {"a.b.kml", "*.kml", true},
        {"noext", "*.*", true},
        {".profile", "*.*", true},
        {"a.b", "*.*", true},
        {"report", "report.*", true},
        {"report", "*", true},
        {"ab", "a?", true},
        {"a\xc3\xa9", "a?", true},
        {"a\xc3\xa9", "a??", false},
        {"abc", "a?", false},
        {"abcabd", "*abd", true},
        {"what?.kml", "*?.kml", true},
        {"\xc3\x84rger.kml", "*.kml", true},
        {"\xc3\xa4.kml", "\xc3\x84.kml", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MatchesWildcard(c.name, c.pattern), c.expected) << c.name << " against " << c.pattern;
}

// Only regular files that can be opened count. A link to a file counts; a dangling link, a folder,
// a pipe or a link to a device does not. An empty path and a file path with a trailing "/" fail.
// An unreadable file counts only as root.
TEST(IsExistingFile, OnlyRegularFilesThatOpen)
{
    const FileTree tree({"file.kml", "folder/", "pipe|", "link@ -> file.kml", "dangling@ -> none",
                         "device@ -> /dev/null", "locked.kml 0"});
    const struct
    {
        std::string path;
        bool expected;
    } cases[] = {
        {tree / "file.kml", true},   {tree / "link", true},
        {tree / "folder", false},    {tree / "pipe", false},
        {tree / "dangling", false},  {tree / "device", false},
        {tree / "missing", false},   {"", false},
        {tree / "file.kml/", false}, {tree / "locked.kml", RunningAsRoot()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsExistingFile(c.path), c.expected) << c.path;
}

// True exactly for byte strings that are not valid UTF-8: a stray or missing continuation byte, an
// overlong form, a surrogate, or a value above U+10FFFF. Tabs and "?" are acceptable.
TEST(HasUnusualCharacters, OnlyNamesThatAreNotUtf8)
{
    const struct
    {
        const char* name;
        bool expected;
    } cases[] = {
        {"", false},
        {"plain.kml", false},
        {"ruta a\xc3\xb1"
         "eja",
         false},                             // ñ
        {"\xe5\x9c\xb0\xe5\x9b\xbe", false}, // CJK
        {"\xf0\x9f\x98\x80", false},         // beyond the basic plane
        {"what?", false},
        {"tab\tname", false},
        {"bad\xff", true},
        {"cut\xc3", true},
        {"\xc0\xaf", true},         // overlong "/"
        {"\xe0\x80\xaf", true},     // overlong "/"
        {"\xed\xa0\x80", true},     // a surrogate
        {"\xf4\x90\x80\x80", true}, // above U+10FFFF
        {"\x80", true},             // a stray continuation byte
    };
    for (const auto& c : cases)
        EXPECT_EQ(HasUnusualCharacters(c.name), c.expected) << c.name;
}

} // namespace
