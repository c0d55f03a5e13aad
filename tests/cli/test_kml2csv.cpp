// SPDX-License-Identifier: MIT
#include "temp_folder.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>

using plexaroute::testing::ReadFile;
using plexaroute::testing::TempFolder;

namespace {

constexpr const char* kDocument = "<kml><Document><name>Trip</name><Folder/></Document></kml>";

struct ToolRun
{
    int exitCode;
    std::string out;
    std::string err;
};

// Runs kml2csv with `arguments` (shell words) inside `folder`, standard input from `input`.
ToolRun Kml2csv(const TempFolder& folder, const std::string& arguments, const std::string& input = "")
{
    folder.write(".stdin", input);
    const std::string command =
        "cd '" + folder.path() + "' && '" KML2CSV_PATH "' " + arguments + " <.stdin >.stdout 2>.stderr";
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(folder.file(".stdout")),
            ReadFile(folder.file(".stderr"))};
}

TEST(Kml2csv, ConvertsBesideTheInput)
{
    TempFolder folder;
    folder.write("trip.kml", kDocument);
    const ToolRun run = Kml2csv(folder, "trip.kml");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(ReadFile(folder.file("trip.csv")), "kml,Document,name,Trip\r\nkml,Document,Folder,\r\n");
}

TEST(Kml2csv, OutputFolderAndTabDelimiter)
{
    TempFolder folder;
    folder.write("old.route.kml", kDocument);
    std::filesystem::create_directory(folder.file("out"));
    const ToolRun run = Kml2csv(folder, "-o out -d tab old.route.kml");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(ReadFile(folder.file("out/old.route.csv")), "kml\tDocument\tname\tTrip\r\nkml\tDocument\tFolder\t\r\n");
}

TEST(Kml2csv, StandardInputToStandardOutput)
{
    TempFolder folder;
    const ToolRun run = Kml2csv(folder, "-d ' | ' -", kDocument);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "kml | Document | name | Trip\r\nkml | Document | Folder | \r\n");
}

TEST(Kml2csv, FailuresAreReportedInInputOrderAndTheRestConverts)
{
    TempFolder folder;
    folder.write("bad.kml", "<kml>\n<a></kml>");
    folder.write("good.kml", kDocument);
    const ToolRun run = Kml2csv(folder, "-j 2 missing.kml good.kml bad.kml");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "Error reading missing.kml\r\nerror:No such file or directory\r\nLine:0\r\nposition:0\n"
                       "Error reading bad.kml\r\nerror:Opening and ending tag mismatch: a line 2 and kml\n\r\n"
                       "Line:2\r\nposition:10\n");
    EXPECT_EQ(folder.listing(), ".stderr .stdin .stdout bad.kml good.csv good.kml");
}

TEST(Kml2csv, LaterInputWinsASharedOutputWithSeveralJobs)
{
    TempFolder folder;
    std::string arguments = "-j 2";
    for (int i = 0; i < 6; ++i) {
        const std::string name = "in" + std::to_string(i);
        folder.write(name + ".kml", "<a><v>" + name + "</v></a>");
        folder.write(name + ".xml", "<a><v>" + name + " xml</v></a>");
        arguments += " " + name + ".kml " + name + ".xml";
    }
    ASSERT_EQ(Kml2csv(folder, arguments).exitCode, 0);
    for (int i = 0; i < 6; ++i) {
        const std::string name = "in" + std::to_string(i);
        EXPECT_EQ(ReadFile(folder.file(name + ".csv")), "a,v," + name + " xml\r\n");
    }
}

constexpr const char* kPlaces =
    "<kml><Folder><name>Lyon</name><Placemark><name>Halles, \"Paul Bocuse\"</name><Point><coordinates>4.85,45.76"
    "</coordinates></Point></Placemark><Placemark><name>Z\u00FCrich \u20AC</name></Placemark></Folder></kml>";
constexpr const char* kTableHeader =
    "folder,name,description,timestamp,begin,end,geometry,longitude,latitude,altitude,wkt,style,icon,line_color,"
    "fill_color,id";

struct OutputCase
{
    const char* name;
    const char* arguments; // the input is places.kml, or standard input for -
    const char* expected;  // the bytes of places.csv, or of standard output for -
};

class Kml2csvOutputs : public ::testing::TestWithParam<OutputCase>
{
};

TEST_P(Kml2csvOutputs, WriteTheChosenFormatAndEncoding)
{
    TempFolder folder;
    folder.write("places.kml", kPlaces);
    const ToolRun run = Kml2csv(folder, GetParam().arguments, kPlaces);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const bool standardOutput = std::string_view(GetParam().arguments).ends_with(" -");
    EXPECT_EQ(standardOutput ? run.out : ReadFile(folder.file("places.csv")), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Kml2csvOutputs,
    ::testing::Values(
        OutputCase{"TableInWindows1252", "--table places.kml",
                   "folder,name,description,timestamp,begin,end,geometry,longitude,latitude,altitude,wkt,style,icon,"
                   "line_color,fill_color,id\r\n"
                   "Lyon,\"Halles, \"\"Paul Bocuse\"\"\",,,,,Point,4.85,45.76,,POINT (4.85 45.76),,,,,\r\n"
                   "Lyon,Z\xFCrich \x80,,,,,,,,,,,,,,\r\n"},
        OutputCase{"TableWithOwnDelimiterToStandardOutput", "--table -d ' | ' --encoding utf-8 -",
                   "folder | name | description | timestamp | begin | end | geometry | longitude | latitude | "
                   "altitude | wkt | style | icon | line_color | fill_color | id\r\nLyon | \"Halles, \"\"Paul "
                   "Bocuse\"\"\" |  |  |  |  | Point | 4.85 | 45.76 |  | \"POINT (4.85 45.76)\" |  |  |  |  | \r\n"
                   "Lyon | \"Z\u00FCrich \u20AC\" |  |  |  |  |  |  |  |  |  |  |  |  |  | \r\n"},
        OutputCase{"FlattenedWithByteOrderMark", "--encoding utf-8-bom -d semicolon places.kml",
                   "\xEF\xBB\xBFkml;Folder;name;Lyon\r\nkml;Folder;Placemark;name;Halles, \"Paul Bocuse\"\r\n"
                   "kml;Folder;Placemark;Point;coordinates;4.85,45.76\r\nkml;Folder;Placemark;name;Z\u00FCrich "
                   "\u20AC\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Kml2csv, UnreadableCoordinatesAreToldOncePerFileAndTheFileConverts)
{
    TempFolder folder;
    const std::string sloppy = "<kml><Placemark><name>Pier</name><Point><coordinates>4.85;45.76</coordinates>"
                               "</Point></Placemark><Placemark><LineString><coordinates>1 2</coordinates>"
                               "</LineString></Placemark></kml>";
    folder.write("a.kml", sloppy);
    folder.write("b.kml", kPlaces);
    const std::string notice =
        ": Placemark 1 (\"Pier\") has coordinates that cannot be read: \"4.85;45.76\". Its row is "
        "written with wkt, longitude, latitude and altitude left empty. So are the rows of 1 "
        "more placemarks whose coordinates cannot be read.\n";
    const ToolRun run = Kml2csv(folder, "--table --encoding utf-8 a.kml b.kml");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "a.kml" + notice);
    EXPECT_EQ(ReadFile(folder.file("a.csv")),
              std::string(kTableHeader) + "\r\n,Pier,,,,,Point,,,,,,,,,\r\n,,,,,,LineString,,,,,,,,,\r\n");
    const ToolRun piped = Kml2csv(folder, "--table -", sloppy);
    EXPECT_EQ(piped.exitCode, 0);
    EXPECT_EQ(piped.err, "standard input" + notice);
}

TEST(Kml2csv, TableCharacterOutsideWindows1252FailsTheFileNamingTheWayOut)
{
    TempFolder folder;
    folder.write("cn.kml", "<kml><Placemark><name>\u4E2D</name></Placemark></kml>");
    const ToolRun run = Kml2csv(folder, "--table cn.kml");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "Cannot write cn.csv: The character \"\u4E2D\" (U+4E2D) cannot be written in windows-1252; "
                       "choose UTF-8 to write it. It comes from output line 2: ,\u4E2D,,,,,,,,,,,,,,\n");
    EXPECT_EQ(folder.listing(), ".stderr .stdin .stdout cn.kml");
}

TEST(Kml2csv, HelpListsTheTableAndTheEncodings)
{
    TempFolder folder;
    const ToolRun run = Kml2csv(folder, "--help");
    EXPECT_NE(run.out.find("--table"), std::string::npos);
    EXPECT_NE(run.out.find("{windows-1252,utf-8,utf-8-bom}"), std::string::npos);
}

struct RecursiveCase
{
    const char* arguments;
    const char* failedInOrder; // the inputs reported, one per line, in the order they were converted
};

class Kml2csvRecursive : public ::testing::TestWithParam<RecursiveCase>
{
};

// Every file is broken, so the order of the reports shows the order of the inputs.
TEST_P(Kml2csvRecursive, ExpandsFoldersAsTheFolderScanDoes)
{
    TempFolder folder;
    for (const char* name : {"top/b.kml", "top/sub/A.KML", "top/sub/deeper/c.kml", "top/e.xml", "top/~lock.kml",
                             "top/.dot.kml", "top/Z/z.kml", "single.xml", "top/d.KMZ", "top/sub/f.kmz"}) {
        std::filesystem::create_directories(std::filesystem::path(folder.file(name)).parent_path());
        folder.write(name, "<broken");
    }
    const ToolRun run = Kml2csv(folder, GetParam().arguments);
    EXPECT_EQ(run.exitCode, 1);
    std::string reported;
    for (std::size_t at = run.err.find("Error reading "); at != std::string::npos;
         at = run.err.find("Error reading ", at + 1)) {
        const std::size_t start = at + std::string("Error reading ").size();
        reported += run.err.substr(start, run.err.find('\r', start) - start) + "\n";
    }
    EXPECT_EQ(reported, GetParam().failedInOrder);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Kml2csvRecursive,
    ::testing::Values(RecursiveCase{"-r top single.xml", "top/b.kml\ntop/d.KMZ\ntop/sub/A.KML\ntop/sub/f.kmz\n"
                                                         "top/Z/z.kml\ntop/sub/deeper/c.kml\nsingle.xml\n"},
                      RecursiveCase{"--recursive --ext '*' top", "top/b.kml\ntop/d.KMZ\ntop/e.xml\ntop/sub/A.KML\n"
                                                                 "top/sub/f.kmz\ntop/Z/z.kml\ntop/sub/deeper/c.kml\n"},
                      RecursiveCase{"--ext xml top/sub", "top/sub\n"},
                      RecursiveCase{"-r --ext kmz,xml top", "top/d.KMZ\ntop/e.xml\ntop/sub/f.kmz\n"},
                      RecursiveCase{"-r --ext kml top/sub", "top/sub/A.KML\ntop/sub/deeper/c.kml\n"}));

struct UsageCase
{
    const char* arguments;
    int exitCode;
    const char* outputStart; // on standard output, or on standard error when the code is 2
};

class Kml2csvUsage : public ::testing::TestWithParam<UsageCase>
{
};

TEST_P(Kml2csvUsage, AnswersAsUsersExpect)
{
    TempFolder folder;
    folder.write("a.kml", kDocument);
    const ToolRun run = Kml2csv(folder, GetParam().arguments);
    EXPECT_EQ(run.exitCode, GetParam().exitCode);
    const std::string& shown = run.exitCode == 2 ? run.err : run.out;
    EXPECT_EQ(shown.substr(0, std::string(GetParam().outputStart).size()), GetParam().outputStart) << shown;
}

INSTANTIATE_TEST_SUITE_P(
    Table, Kml2csvUsage,
    ::testing::Values(UsageCase{"--help", 0, "Flattens KML"}, UsageCase{"--version", 0, "kml2csv 1.0.0\n"},
                      UsageCase{"", 2, "files is required"}, UsageCase{"--bogus a.kml", 2, "The following argument"},
                      UsageCase{"-j 0 a.kml", 2, "--jobs"}, UsageCase{"--encoding latin9 a.kml", 2, "--encoding"},
                      UsageCase{"- a.kml", 2, "- (standard input) must be the only input."},
                      UsageCase{"-d '' a.kml", 2, "--delimiter: must not be empty"},
                      UsageCase{"-o nowhere a.kml", 2, "Folder does not exist. Please select another folder.\n"},
                      UsageCase{"--description-fields a.kml", 2, "--description-fields requires --table"},
                      UsageCase{"--table --description-fields a.kml", 0, ""},
                      UsageCase{"--points --table a.kml", 2, "--table excludes --points"},
                      UsageCase{"--points a.kml", 0, ""}, UsageCase{"--points --description-fields a.kml", 0, ""}));

} // namespace
