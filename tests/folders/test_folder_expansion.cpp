// SPDX-License-Identifier: MIT
#include "folder_expansion.h"
#include "tree_case_test.h"

#include <gtest/gtest.h>

using namespace plexaroute;
using plexaroute::testing::FileTree;

namespace {

struct ExpansionCase
{
    std::string name;
    std::vector<std::string> tree;
    std::vector<std::string> seeds; // the caller's folders, below the tree ("" is the tree itself)
    // When false, only the seeds' direct subfolders are added.
    bool recurse = true;
    std::vector<std::string> expected; // the expanded list, below the tree
    bool needsOwnerRules = false;      // root reads folders whatever their mode says
};

// Lets gtest print a case by its name alone.
void PrintTo(const ExpansionCase& c, std::ostream* out)
{
    *out << c.name;
}

// Joins each relative name to the tree. Subfolders are written with a trailing "/" in the
// expectations, so the expansion must spell them exactly that way for the comparison to pass.
FolderList Below(const FileTree& tree, const std::vector<std::string>& relative)
{
    FolderList folders;
    for (const auto& folder : relative)
        folders.push_back(tree / folder);
    return folders;
}

using FolderExpansion = plexaroute::testing::TreeCaseTest<ExpansionCase>;

// The list is changed in place. Seeds stay first, then subfolders follow grouped by parent in the
// parents' order, one level at a time. For seeds "x/" and "y/", this gives "x/A/", "x/b/", "y/c/"
// and then "x/A/deep/".
TEST_P(FolderExpansion, ListsFoldersLevelByLevel)
{
    const FileTree& tree = Tree();
    FolderList folders = Below(tree, GetParam().seeds);
    GetSubDirectories2016(folders, GetParam().recurse,
                          [](const EnumerationFailure& failure) { ADD_FAILURE() << failure.description; });
    EXPECT_EQ(folders, Below(tree, GetParam().expected));
}

// A missing seed is kept, but a seed that exists and cannot be listed ("shut/") is removed. Links
// that point back up or to a folder already listed are not repeated. A folder with an invalid
// UTF-8 name is dropped together with everything under it.
INSTANTIATE_TEST_SUITE_P(
    Trees, FolderExpansion,
    ::testing::Values(
        ExpansionCase{"NoSubfolders", {"f.kml"}, {""}, true, {""}},
        ExpansionCase{"GroupedByParentInParentsOrder",
                      {"x/b/", "x/A/deep/", "y/c/"},
                      {"x/", "y/"},
                      true,
                      {"x/", "y/", "x/A/", "x/b/", "y/c/", "x/A/deep/"}},
        ExpansionCase{"OneLevelWithoutRecursion", {"x/b/", "x/A/deep/"}, {""}, false, {"", "x/"}},
        ExpansionCase{"MissingCallerFolderStays", {"x/a/"}, {"missing/", "x/"}, true, {"missing/", "x/", "x/a/"}},
        ExpansionCase{"LinksNeitherLoopNorRepeat",
                      {"a/up@ -> ..", "a/self@ -> .", "b@ -> a", "c/"},
                      {""},
                      true,
                      {"", "a/", "c/"}},
        ExpansionCase{"NameThatCannotBeShownDropsItsSubtree", {"bad\xff/in/", "ok/"}, {""}, true, {"", "ok/"}},
        ExpansionCase{"RefusedListingsRemoved",
                      {"shut/ 0", "open/inner/ 0300", "open/fine/"},
                      {"shut/", "open/"},
                      true,
                      {"open/", "open/fine/"},
                      true}),
    FolderExpansion::CaseName);

TEST(FolderExpansionStop, ListsNothingOnceStopped)
{
    const FileTree tree({"a/"});
    std::stop_source stop;
    // The stop is requested before the call, so not even the seed's own listing adds anything.
    stop.request_stop();
    FolderList folders{tree.Root() + '/'};
    GetSubDirectories2016(
        folders, true, [](const EnumerationFailure&) {}, stop.get_token());
    EXPECT_EQ(folders, FolderList{tree.Root() + '/'});
}

} // namespace
