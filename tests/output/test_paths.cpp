// SPDX-License-Identifier: MIT
#include "paths.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace plexaroute;

namespace {

// One argument to a path helper and the exact string it must return.
struct PathCase
{
    const char* argument;
    const char* expected;
};

class WindowsFixBackslashes : public testing::TestWithParam<PathCase>
{
};

TEST_P(WindowsFixBackslashes, KeepsTheWindowsRules)
{
    // The separator argument selects the Windows rules here.
    EXPECT_EQ(FixBackslashes(GetParam().argument, '\\'), GetParam().expected);
}

// Most rows are raw strings, so the backslashes stand as written; "C:\\\\name" is an ordinary
// literal and holds two backslashes. A leading run of any length, even a single one, comes out as
// exactly two, as a network path starts.
INSTANTIATE_TEST_SUITE_P(Table, WindowsFixBackslashes,
                         testing::Values(PathCase{R"(C:\Data\\trip.csv)", R"(C:\Data\trip.csv)"},
                                         PathCase{R"(C:\\\Data\trip.csv)", R"(C:\\Data\trip.csv)"},
                                         PathCase{R"(C:\\\\Data)", R"(C:\\Data)"},
                                         PathCase{R"(\\srv\maps\\a.csv)", R"(\\srv\maps\a.csv)"},
                                         PathCase{R"(\\\srv\a.csv)", R"(\\srv\a.csv)"},
                                         PathCase{R"(\a.csv)", R"(\\a.csv)"}, PathCase{R"(\\\\)", R"(\\)"},
                                         PathCase{R"(\)", R"(\\)"}, PathCase{"C:\\\\name", R"(C:\name)"},
                                         PathCase{"", ""}));

class LinuxFixBackslashes : public testing::TestWithParam<PathCase>
{
};

TEST_P(LinuxFixBackslashes, CollapsesEveryRun)
{
    // With '/' as the separator every run collapses to one, a leading run included, so "//data/x"
    // gives "/data/x".
    EXPECT_EQ(FixBackslashes(GetParam().argument, '/'), GetParam().expected);
}

// Paths with no repeated separator and the empty string come back unchanged.
INSTANTIATE_TEST_SUITE_P(Table, LinuxFixBackslashes,
                         testing::Values(PathCase{"/data//trip.csv", "/data/trip.csv"}, PathCase{"//data/x", "/data/x"},
                                         PathCase{"///", "/"}, PathCase{"a///b////c", "a/b/c"},
                                         PathCase{"relative/x.csv", "relative/x.csv"}, PathCase{"", ""}));

TEST(PathParts, FileNameAndFolderWithBackslash)
{
    EXPECT_EQ(GetFileName(R"(C:\Data\trip.kml)", '\\'), "trip.kml");
    EXPECT_EQ(GetFileName("trip.kml", '\\'), "trip.kml");
    // A path ending in the separator has an empty file name.
    EXPECT_EQ(GetFileName(R"(C:\Data\)", '\\'), "");
    // The folder keeps its trailing separator, and a bare name has an empty folder.
    EXPECT_EQ(GetFolderPath(R"(C:\Data\trip.kml)", '\\'), R"(C:\Data\)");
    EXPECT_EQ(GetFolderPath(R"(C:\a.kml)", '\\'), R"(C:\)");
    EXPECT_EQ(GetFolderPath("trip.kml", '\\'), "");
}

TEST(PathParts, FileNameAndFolderWithSlash)
{
    // Without a separator argument '/' is used. The multi-byte "ñ" does not disturb where the name
    // is split.
    EXPECT_EQ(GetFileName("/home/ana/Mapas/ruta añeja.kml"), "ruta añeja.kml");
    EXPECT_EQ(GetFolderPath("/home/ana/Mapas/ruta añeja.kml"), "/home/ana/Mapas/");
    EXPECT_EQ(GetFolderPath("/trip.kml"), "/");
}

TEST(PathParts, CsvPathIn)
{
    // The last extension is replaced by ".csv", so "old.route.kml" keeps its inner dot.
    EXPECT_EQ(CsvPathIn(R"(C:\Data\)", R"(C:\Data\trip.kml)", '\\'), R"(C:\Data\trip.csv)");
    EXPECT_EQ(CsvPathIn(R"(\\srv\maps\)", R"(\\srv\maps\old.route.kml)", '\\'), R"(\\srv\maps\old.route.csv)");
    EXPECT_EQ(CsvPathIn("/out/", "/data/trip.kml"), "/out/trip.csv");
    // A folder without a trailing separator gets one. ".kml" counts as a name with no extension,
    // so ".csv" is appended to it whole.
    EXPECT_EQ(CsvPathIn("/out", "/data/.kml"), "/out/.kml.csv");
    EXPECT_EQ(CsvPathIn("/", "/data/README"), "/README.csv");
}

TEST(PathParts, RemoveExtension)
{
    EXPECT_EQ(RemoveExtension("old.route.kml"), "old.route");
    // A name whose only dot is the first character keeps it, and a trailing dot is removed with
    // nothing after it.
    EXPECT_EQ(RemoveExtension(".kml"), ".kml");
    EXPECT_EQ(RemoveExtension("README"), "README");
    EXPECT_EQ(RemoveExtension("a."), "a");
    EXPECT_EQ(RemoveExtension(""), "");
}

TEST(Existence, FolderAndFile)
{
    // A fixed folder name under the system temporary folder, created and removed by this test.
    const auto folder = std::filesystem::temp_directory_path() / "plexaroute-paths-test";
    std::filesystem::create_directories(folder);
    const auto file = folder / "trip.kml";
    std::ofstream(file) << "<kml/>";

    EXPECT_TRUE(FolderExists(folder.string()));
    // A trailing '/' still names the folder, a file is not a folder, and the empty path is
    // neither.
    EXPECT_TRUE(FolderExists(folder.string() + "/"));
    EXPECT_FALSE(FolderExists(file.string()));
    EXPECT_FALSE(FolderExists((folder / "missing").string()));
    EXPECT_FALSE(FolderExists(""));
    EXPECT_TRUE(FileExists(file.string()));
    EXPECT_FALSE(FileExists((folder / "missing.kml").string()));
    EXPECT_FALSE(FileExists(""));

    std::filesystem::remove_all(folder);
}

} // namespace
