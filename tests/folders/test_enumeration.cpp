// SPDX-License-Identifier: MIT
#include "folder_scan.h"
#include "tree_case_test.h"

#include <gtest/gtest.h>

using namespace plexaroute;
using plexaroute::testing::FileTree;

namespace {

// One row of the scan table. TreeCaseTest reads its name, tree and needsOwnerRules, so those three
// fields must keep these names for the fixture's SetUp and CaseName to compile.
struct ScanCase
{
    std::string name;
    // Handed unchanged to FileTree's constructor in the fixture's SetUp. The suffixes on a line
    // are read by FileTree, not here.
    std::vector<std::string> tree;
    std::string extension;             // as typed into the scan's prompt
    std::vector<std::string> expected; // paths below the picked folder, in the order they are added
    bool needsOwnerRules = false;      // root reads folders whatever their mode says
};

// Found by gtest through argument-dependent lookup, so failure messages and test listings show
// only the case's name, not the struct's raw bytes.
void PrintTo(const ScanCase& c, std::ostream* out)
{
    *out << c.name;
}

// Used as the scan's failure callback. ADD_FAILURE is non-fatal, so a reported failure marks the
// test failed while the scan keeps going and its result is still compared.
void FailOnReport(const EnumerationFailure& failure)
{
    ADD_FAILURE() << failure.description << " at " << failure.statement << " in " << failure.folder;
}

// Collects every path the scan reports, in callback order, relative to the root. The substr drops
// the root and one separator, so root "/tmp/t" and path "/tmp/t/a/1.kml" give "a/1.kml". This
// relies on every path starting with the root plus a separator.
std::vector<std::string> ScanBelow(const FileTree& tree, const ExtensionList& extensions)
{
    std::vector<std::string> found;
    ScanFolderTree(tree.Root(), extensions, FailOnReport, [&](FolderFiles folder) {
        // Each folder the scan reports in these cases must have been listed without error. A
        // missing root is covered separately below.
        EXPECT_FALSE(folder.listingError) << folder.folder;
        for (const auto& path : folder.paths)
            found.push_back(path.substr(tree.Root().size() + 1));
    });
    return found;
}

using FolderScan = plexaroute::testing::TreeCaseTest<ScanCase>;

// The vectors are compared whole, so both the set of files and the order in which they were
// reported must match.
TEST_P(FolderScan, AddsTheExpectedFilesInOrder)
{
    const FileTree& tree = Tree();
    EXPECT_EQ(ScanBelow(tree, ExtensionList(GetParam().extension)), GetParam().expected);
}

// The expectations fix the order: the root's files first, then each subfolder's files, one depth
// level after another ("a/deep/3.kml" comes last). Within a folder, "README" follows "c.txt", so
// the order is not plain byte order. Dot-named entries are left out. Extension matching ignores
// case and accepts "*", "*.*", "*.ext", ".ext" and stray spaces or commas. Invalid UTF-8 names,
// pipes and device links are dropped. CaseName turns each name into the test's name, so names must
// be unique identifiers.
INSTANTIATE_TEST_SUITE_P(
    Trees, FolderScan,
    ::testing::Values(
        ScanCase{"LevelByLevel",
                 {"top.kml", "a/deep/3.kml", "a/1.kml", "b/2.kml", "b/notes.txt"},
                 "kml",
                 {"top.kml", "a/1.kml", "b/2.kml", "a/deep/3.kml"}},
        ScanCase{"DotFilesAndTildeNames",
                 {".hidden.kml", ".kept.kml 0444", "~$lock.kml", "~folder/x.kml", "visible.kml", ".dot/inside.kml",
                  ".dot/.deeper.kml"},
                 "kml",
                 {".kept.kml", "visible.kml", ".dot/inside.kml", "~folder/x.kml"}},
        ScanCase{"ExtensionInAnyCase",
                 {"a.KML", "b.Kml", "c.kml.bak", "kml", "d.kmz", "E.kml"},
                 "kml",
                 {"a.KML", "b.Kml", "E.kml"}},
        ScanCase{"StarTakesEveryFile",
                 {"README", "a.KML", "c.txt", ".profile", "sub/noext"},
                 "*",
                 {"a.KML", "c.txt", "README", "sub/noext"}},
        ScanCase{"LinksNeitherLoopNorRepeat",
                 {"a/f.kml", "a/up@ -> ..", "a/self@ -> .", "b@ -> a", "file-link.kml@ -> a/f.kml"},
                 "kml",
                 {"file-link.kml", "a/f.kml"}},
        ScanCase{"UnreadableEntriesLeftOut",
                 {"locked/ 0", "locked/x.kml", "shut/ 0300", "shut/y.kml", "secret.kml 0", "open/z.kml"},
                 "kml",
                 {"open/z.kml"},
                 true},
        ScanCase{"NamesInAnyScript",
                 {"ruta añeja.kml", "地图/路线.kml", "what?.kml", "Ärger/über.kml", "what?/x.kml"},
                 "kml",
                 {"ruta añeja.kml", "what?.kml", "what?/x.kml", "Ärger/über.kml", "地图/路线.kml"}},
        ScanCase{"OnlyRegularFiles", {"pipe.kml|", "real.kml", "device.kml@ -> /dev/null"}, "kml", {"real.kml"}},
        ScanCase{"NamesThatCannotBeShownSkipped",
                 {"bad\xff.kml", "\xc0\xaf.kml", "bad\xc3(/inside.kml", "good.kml"},
                 "kml",
                 {"good.kml"}},
        ScanCase{"EmptyFolders", {"empty/", "empty/deeper/"}, "kml", {}},
        ScanCase{"ListOfExtensionsAsPeopleWriteThem",
                 {"a.kml", "b.KMZ", "c.xml", "d.txt", "e.kmz.bak", ".hidden.kmz", "sub/f.Kml"},
                 " *.kmz,.KML , xml,",
                 {"a.kml", "b.KMZ", "c.xml", "sub/f.Kml"}},
        ScanCase{"StarAmongOthersTakesEveryFile", {"a.kml", "b", "c.txt"}, "kml,*", {"a.kml", "b", "c.txt"}},
        ScanCase{"StarDotStarTakesEveryFile", {"a.kml", "b", "c.txt"}, "*.*", {"a.kml", "b", "c.txt"}},
        ScanCase{"NoExtensionAtAll", {"a.kml", "b"}, " , ", {}}),
    FolderScan::CaseName);

TEST(FolderScanProgress, ReportsEveryFolderInOrderAndStopsWhenAsked)
{
    // "b/" stays an empty folder, yet it is still expected among the reported folders below.
    const FileTree tree({"a/1.kml", "b/", "c/3.kml"});
    // A fresh stop_source on each call keeps the first run's state out of the second.
    const auto scan = [&](bool stopAfterA) {
        std::stop_source stop;
        std::vector<std::string> folders;
        // The root is passed with a trailing separator, but it is reported as exactly Root(): its
        // relative form is "" rather than "/".
        ScanFolderTree(
            tree.Root() + '/', ExtensionList("kml"), FailOnReport,
            [&](FolderFiles found) {
                folders.push_back(found.folder.substr(tree.Root().size()));
                // The stop is requested from inside the callback for "a", so the expectation
                // proves the token is checked before the next folder is reported.
                if (stopAfterA && found.folder.ends_with("/a"))
                    stop.request_stop();
            },
            stop.get_token());
        return folders;
    };
    EXPECT_EQ(scan(false), (std::vector<std::string>{"", "/a", "/b", "/c"}));
    EXPECT_EQ(scan(true), (std::vector<std::string>{"", "/a"}));
}

// A missing root is reported once through the folder callback, with a listing error and no paths.
// It does not go through FailOnReport, which would fail the test.
TEST(FolderScanProgress, MissingFolderReportedAsUnreadable)
{
    const FileTree tree;
    std::vector<FolderFiles> reports;
    ScanFolderTree(tree / "missing", ExtensionList::EveryFile(), FailOnReport,
                   [&](FolderFiles found) { reports.push_back(found); });
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].folder, tree / "missing");
    EXPECT_EQ(reports[0].listingError, std::errc::no_such_file_or_directory);
    EXPECT_TRUE(reports[0].paths.empty());
}

// Items are trimmed and stripped of "*." or ".", empty items are dropped and case is kept. For
// example, " *.KML, .kmz ,," gives "KML, kmz".
TEST(ExtensionList, NamesItsExtensionsAsTheUserWroteThem)
{
    EXPECT_EQ(ExtensionList("kml,kmz").text(), "kml, kmz");
    EXPECT_EQ(ExtensionList(" *.KML, .kmz ,,").text(), "KML, kmz");
    EXPECT_EQ(ExtensionList("*").text(), "*");
    EXPECT_EQ(NothingFoundMessage(ExtensionList("kml,kmz"), "/home/u/maps"),
              "No files with the extension(s) kml, kmz were found in /home/u/maps.");
}

} // namespace
