// SPDX-License-Identifier: MIT
#include "temp_folder.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <utility>
#include <vector>

using plexaroute::testing::ReadFile;
using plexaroute::testing::TempFolder;

namespace {

// Flattening gives one row per leaf element: its path of element names, then its text. An empty
// leaf ends in a bare delimiter, so this document gives "kml,Document,name,Trip" and
// "kml,Document,Folder,".
constexpr const char* kDocument = "<kml><Document><name>Trip</name><Folder/></Document></kml>";

// What one shell run of kml2csv left behind: its exit code and everything it wrote to standard
// output and standard error.
struct ToolRun
{
    int exitCode;
    std::string out;
    std::string err;
};

// Runs kml2csv with `arguments` (shell words) inside `folder`, standard input from `input`.
ToolRun Kml2csv(const TempFolder& folder, const std::string& arguments, const std::string& input = "")
{
    // .stdin is written even when `input` is empty, so the redirection always finds a file. The
    // three dot files therefore show up in every folder listing the tests compare.
    folder.write(".stdin", input);
    // The cd makes relative paths in `arguments` resolve inside the folder. `arguments` goes in
    // unquoted, so the shell splits and unquotes it: "-d ' | ' -" reaches the tool as the
    // delimiter " | " and the input "-".
    const std::string command =
        "cd '" + folder.path() + "' && '" KML2CSV_PATH "' " + arguments + " <.stdin >.stdout 2>.stderr";
    // std::system returns a wait status. A run killed by a signal is not WIFEXITED and is reported
    // as exit code -1.
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(folder.file(".stdout")),
            ReadFile(folder.file(".stderr"))};
}

// With no -o, the result goes into the input's own folder under the input's base name with .csv,
// and every row ends in CR LF.
TEST(Kml2csv, ConvertsBesideTheInput)
{
    TempFolder folder;
    folder.write("trip.kml", kDocument);
    const ToolRun run = Kml2csv(folder, "trip.kml");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(ReadFile(folder.file("trip.csv")), "kml,Document,name,Trip\r\nkml,Document,Folder,\r\n");
}

// "tab" names the tab character. Only the last extension is replaced: old.route.kml becomes
// old.route.csv.
TEST(Kml2csv, OutputFolderAndTabDelimiter)
{
    TempFolder folder;
    folder.write("old.route.kml", kDocument);
    std::filesystem::create_directory(folder.file("out"));
    const ToolRun run = Kml2csv(folder, "-o out -d tab old.route.kml");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(ReadFile(folder.file("out/old.route.csv")), "kml\tDocument\tname\tTrip\r\nkml\tDocument\tFolder\t\r\n");
}

// "-" reads standard input and writes to standard output, creating no file. The empty Folder leaf
// leaves the row ending in the whole delimiter " | ".
TEST(Kml2csv, StandardInputToStandardOutput)
{
    TempFolder folder;
    const ToolRun run = Kml2csv(folder, "-d ' | ' -", kDocument);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "kml | Document | name | Trip\r\nkml | Document | Folder | \r\n");
}

// Two jobs work through three inputs, yet the reports must come in command-line order. A missing
// file reports its system error with Line:0 and position:0.
TEST(Kml2csv, FailuresAreReportedInInputOrderAndTheRestConverts)
{
    TempFolder folder;
    folder.write("bad.kml", "<kml>\n<a></kml>");
    folder.write("good.kml", kDocument);
    const ToolRun run = Kml2csv(folder, "-j 2 missing.kml good.kml bad.kml");
    EXPECT_EQ(run.exitCode, 1);
    // Lines on standard error end with LF alone, and none is blank, though libxml2's reason ends with one.
    EXPECT_EQ(run.err, "Error reading missing.kml\nerror:No such file or directory\nLine:0\nposition:0\n"
                       "Error reading bad.kml\nerror:Opening and ending tag mismatch: a line 2 and kml\n"
                       "Line:2\nposition:10\n");
    // Neither failed input leaves a .csv behind, not even a partial one, while good.kml still
    // converts.
    EXPECT_EQ(folder.listing(), ".stderr .stdin .stdout bad.kml good.csv good.kml");
}

// One link for Lay to create before the tool runs.
struct Link
{
    // Where the link is created, relative to the test's folder.
    std::string path;
    std::string target; // relative to the link's folder for a symbolic link, to the test's folder for a hard one
    bool hard = false;
};

// Writes each input as a document holding its own path ("<broken" for a path with "broken" in it),
// makes the links and the folder out/.
void Lay(const TempFolder& folder, const std::vector<std::string>& inputs, const std::vector<Link>& links = {})
{
    // out/ is always created, so any case can pass "-o out" or "-o out/".
    std::filesystem::create_directory(folder.file("out"));
    for (const std::string& input : inputs) {
        // Inputs such as "a/trip.kml" need their folders made first.
        std::filesystem::create_directories(std::filesystem::path(folder.file(input)).parent_path());
        // "<a>" + input + "</a>" flattens to exactly LineOf(input), which lets each result be
        // traced back to the input it came from.
        folder.write(input, input.find("broken") == std::string::npos ? "<a>" + input + "</a>" : "<broken");
    }
    for (const Link& link : links) {
        // A hard link's target is resolved from the test's folder. A symbolic link's target is
        // stored as given, so it resolves from the link's own folder.
        if (link.hard)
            std::filesystem::create_hard_link(folder.file(link.target), folder.file(link.path));
        else
            std::filesystem::create_symlink(link.target, folder.file(link.path));
    }
}

// The line a result of the input `input` holds.
std::string LineOf(const std::string& input)
{
    // For "a/trip.kml" this gives "a,a/trip.kml\r\n".
    return "a," + input + "\r\n";
}

// Every .csv file under the folder, links to folders not followed, in the order of their names.
std::vector<std::string> CsvFiles(const TempFolder& folder)
{
    std::vector<std::string> found;
    // Paths are made relative to the folder, e.g. "out/trip.csv", to match the tables' result
    // names.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.path())) {
        if (entry.path().extension() == ".csv")
            found.push_back(std::filesystem::relative(entry.path(), folder.path()).string());
    }
    // Sorting is bytewise: "trip (2).csv" comes before "trip.csv" because a space (0x20) sorts
    // before '.' (0x2E). The tables list results in that order.
    std::sort(found.begin(), found.end());
    return found;
}

// The lines of `text` that hold `part`.
std::string LinesWith(const std::string& text, const std::string& part)
{
    std::string lines;
    for (std::size_t start = 0; start < text.size();) {
        // When no '\n' remains, find returns npos and min clamps it to the text's size, so a final
        // unterminated line is still examined. Each line kept gets "\n" added, and empty text
        // gives "".
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string line = text.substr(start, end - start);
        if (line.find(part) != std::string::npos)
            lines += line + "\n";
        start = end + 1;
    }
    return lines;
}

// The notice expected on standard error when `input`'s result is given the numbered name because
// `name` is already taken in this run.
std::string WrittenAs(const std::string& input, const std::string& numbered, const std::string& name)
{
    return input + ": Written as \"" + numbered + "\": \"" + name +
           "\" is the result of an earlier file of this run.\n";
}

// One scenario where several inputs of a run would produce the same result path.
struct SameNameCase
{
    const char* name;
    std::vector<std::string> inputs;
    std::vector<Link> links;
    std::string arguments;
    // How many times the tool runs in the same folder. Only the last run's exit code and standard
    // error are checked.
    int runs;
    std::string notices;                                      // the lines of standard error that tell a new name
    std::vector<std::pair<std::string, std::string>> results; // every .csv file, with the input it holds
};

void PrintTo(const SameNameCase& c, std::ostream* os)
{
    *os << c.name;
}

class Kml2csvSameName : public ::testing::TestWithParam<SameNameCase>
{
};

// Each case is run with three jobs to test name clashes under parallel work. The .csv files found
// must equal `results` exactly, so any leftover from an earlier run fails the test.
TEST_P(Kml2csvSameName, NeverReplacesAResultOfTheSameRun)
{
    TempFolder folder;
    Lay(folder, GetParam().inputs, GetParam().links);
    ToolRun run;
    // Each run overwrites `run`, so the checks below see only the last run.
    for (int i = 0; i < GetParam().runs; ++i)
        run = Kml2csv(folder, "-j 3 " + GetParam().arguments);
    // Only inputs whose path contains "broken" fail to parse (see Lay), so a "broken" argument
    // means exit code 1.
    const bool anyBroken = GetParam().arguments.find("broken") != std::string::npos;
    EXPECT_EQ(run.exitCode, anyBroken ? 1 : 0) << run.err;
    EXPECT_EQ(LinesWith(run.err, ": Written as "), GetParam().notices);
    std::vector<std::string> expected;
    // `expected` is built in table order, which the tables keep sorted so it can be compared with
    // CsvFiles.
    for (const auto& [result, input] : GetParam().results) {
        expected.push_back(result);
        EXPECT_EQ(ReadFile(folder.file(result)), LineOf(input)) << result;
    }
    EXPECT_EQ(CsvFiles(folder), expected);
}

// In TheEarlierFileFails the failed broken/trip.kml still holds "trip.csv", so ok/trip.kml becomes
// "trip (2).csv" and no trip.csv is written. In OneFolderByThreePaths, "link" and "other/.." both
// reach sub, so all three inputs clash there. other/notes.txt exists only so that "other" can be
// passed through.
INSTANTIATE_TEST_SUITE_P(
    Table, Kml2csvSameName,
    ::testing::Values(
        SameNameCase{"KmlAndKmzInOneFolder",
                     {"trip.kml", "trip.kmz"},
                     {},
                     "trip.kml trip.kmz",
                     1,
                     WrittenAs("trip.kmz", "trip (2).csv", "trip.csv"),
                     {{"trip (2).csv", "trip.kmz"}, {"trip.csv", "trip.kml"}}},
        SameNameCase{"TwoFoldersIntoOne",
                     {"a/trip.kml", "b/trip.kml"},
                     {},
                     "-o out a/trip.kml b/trip.kml",
                     1,
                     WrittenAs("b/trip.kml", "trip (2).csv", "trip.csv"),
                     {{"out/trip (2).csv", "b/trip.kml"}, {"out/trip.csv", "a/trip.kml"}}},
        SameNameCase{
            "ThreeOfThem",
            {"a/trip.kml", "b/trip.kml", "c/trip.kml"},
            {},
            "-o out/ a/trip.kml b/trip.kml c/trip.kml",
            1,
            WrittenAs("b/trip.kml", "trip (2).csv", "trip.csv") + WrittenAs("c/trip.kml", "trip (3).csv", "trip.csv"),
            {{"out/trip (2).csv", "b/trip.kml"}, {"out/trip (3).csv", "c/trip.kml"}, {"out/trip.csv", "a/trip.kml"}}},
        SameNameCase{"OneFolderByThreePaths",
                     {"sub/trip.kml", "sub/trip.kmz", "sub/trip.xml", "other/notes.txt"},
                     {{"link", "sub"}},
                     "sub/trip.kml link/trip.kmz other/..//sub/trip.xml",
                     1,
                     WrittenAs("link/trip.kmz", "trip (2).csv", "trip.csv") +
                         WrittenAs("other/..//sub/trip.xml", "trip (3).csv", "trip.csv"),
                     {{"sub/trip (2).csv", "sub/trip.kmz"},
                      {"sub/trip (3).csv", "sub/trip.xml"},
                      {"sub/trip.csv", "sub/trip.kml"}}},
        SameNameCase{"TheEarlierFileFails",
                     {"broken/trip.kml", "ok/trip.kml"},
                     {},
                     "-o out broken/trip.kml ok/trip.kml",
                     1,
                     WrittenAs("ok/trip.kml", "trip (2).csv", "trip.csv"),
                     {{"out/trip (2).csv", "ok/trip.kml"}}},
        SameNameCase{"ASecondRunReplacesTheFirstRunsResults",
                     {"trip.kml", "trip.kmz"},
                     {},
                     "trip.kml trip.kmz",
                     2,
                     WrittenAs("trip.kmz", "trip (2).csv", "trip.csv"),
                     {{"trip (2).csv", "trip.kmz"}, {"trip.csv", "trip.kml"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// A run in which some result path would land on a file that is an input of the same run.
struct InputGuardCase
{
    const char* name;
    std::vector<std::string> inputs;
    std::vector<Link> links;
    std::string arguments;
    std::string refused;                                      // the result named in the message
    std::vector<std::pair<std::string, std::string>> written; // results written, with the input each holds
};

void PrintTo(const InputGuardCase& c, std::ostream* os)
{
    *os << c.name;
}

class Kml2csvInputGuard : public ::testing::TestWithParam<InputGuardCase>
{
};

// The one "Cannot write" line must name the refused result. Every input must still hold its laid
// content, so none was overwritten through a link. Inputs here must not contain "broken", since
// their content is compared with "<a>…</a>".
TEST_P(Kml2csvInputGuard, NoResultReplacesAnInputOfTheRun)
{
    TempFolder folder;
    Lay(folder, GetParam().inputs, GetParam().links);
    const ToolRun run = Kml2csv(folder, "-j 2 " + GetParam().arguments);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(LinesWith(run.err, "Cannot write"),
              "Cannot write " + GetParam().refused + ": the result would replace an input of this run\n");
    for (const std::string& input : GetParam().inputs)
        EXPECT_EQ(ReadFile(folder.file(input)), "<a>" + input + "</a>") << input;
    for (const auto& [result, input] : GetParam().written)
        EXPECT_EQ(ReadFile(folder.file(result)), LineOf(input)) << result;
}

// In TheNameDecidedFirstIsChecked, trip.kmz is renamed to "trip (2).csv", and that link to
// trip.kml is what gets refused. In InputNamedCsvThroughDotDot, "sub/.." is the test's folder, so
// x.csv would be its own result; sub/notes.txt exists only to make sub.
INSTANTIATE_TEST_SUITE_P(
    Table, Kml2csvInputGuard,
    ::testing::Values(
        InputGuardCase{"SymbolicLinkToItsInput", {"a.kml"}, {{"a.csv", "a.kml"}}, "a.kml", "a.csv", {}},
        InputGuardCase{"SymbolicLinkToAnotherInput",
                       {"a.kml", "b.kml"},
                       {{"b.csv", "a.kml"}},
                       "a.kml b.kml",
                       "b.csv",
                       {{"a.csv", "a.kml"}}},
        InputGuardCase{"HardLink", {"a.kml"}, {{"out/a.csv", "a.kml", true}}, "-o out a.kml", "out/a.csv", {}},
        InputGuardCase{"InputNamedCsvInTheResultsFolder", {"out/x.csv"}, {}, "-o out out/x.csv", "out/x.csv", {}},
        InputGuardCase{
            "InputNamedCsvThroughDotDot", {"x.csv", "sub/notes.txt"}, {}, "-o sub/.. x.csv", "sub/../x.csv", {}},
        InputGuardCase{"TheNameDecidedFirstIsChecked",
                       {"trip.kml", "trip.kmz"},
                       {{"trip (2).csv", "trip.kml"}},
                       "trip.kml trip.kmz",
                       "trip (2).csv",
                       {{"trip.csv", "trip.kml"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// A result that is a symbolic link to a file that is no input of the run is written through it.
TEST(Kml2csv, AResultThatLinksElsewhereWritesItsTarget)
{
    // Lay creates the link while notes.txt does not exist yet, and the write below creates its
    // target.
    TempFolder folder;
    Lay(folder, {"a.kml"}, {{"a.csv", "notes.txt"}});
    folder.write("notes.txt", "earlier");
    const ToolRun run = Kml2csv(folder, "a.kml");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The target receives the result while a.csv stays a symbolic link.
    EXPECT_EQ(ReadFile(folder.file("notes.txt")), LineOf("a.kml"));
    EXPECT_TRUE(std::filesystem::is_symlink(folder.file("a.csv")));
}

// The first name contains a comma and quotes, to exercise CSV quoting. U+00FC and U+20AC both
// exist in windows-1252, as 0xFC and 0x80. The second placemark has no geometry.
constexpr const char* kPlaces =
    "<kml><Folder><name>Lyon</name><Placemark><name>Halles, \"Paul Bocuse\"</name><Point><coordinates>4.85,45.76"
    "</coordinates></Point></Placemark><Placemark><name>Z\u00FCrich \u20AC</name></Placemark></Folder></kml>";
// The 16 columns --table writes, in order.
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

// The same document goes to places.kml and to standard input, so either form of the arguments has
// its input. A trailing " -" means the result is read from standard output.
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

// With --table the default encoding is windows-1252. With the delimiter " | ", fields containing a
// space are quoted ("POINT (4.85 45.76)", "Zürich €"); with "," they are not. Flattened rows leave
// the quotes and the comma in "4.85,45.76" unquoted.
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

// Neither "4.85;45.76" nor the LineString's "1 2" can be read. a.kml gets one notice that names
// the first placemark and counts the other, and b.kml gets none. The geometry type is still
// written.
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
    // Piped input is named "standard input" in the notice.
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

// One recursive expansion and the order in which it should visit inputs.
struct RecursiveCase
{
    const char* arguments;
    const char* failedInOrder; // the inputs reported, one per line, in the order they were converted
};

// Every input here is "<broken", so each yields exactly one "Error reading" report.
class Kml2csvRecursive : public ::testing::TestWithParam<RecursiveCase>
{
};

// Every file is broken, so the order of the reports shows the order of the inputs.
TEST_P(Kml2csvRecursive, ExpandsFoldersAsTheFolderScanDoes)
{
    TempFolder folder;
    // ~lock.kml and .dot.kml are never reported, so they are skipped. Upper-case extensions still
    // match.
    for (const char* name : {"top/b.kml", "top/sub/A.KML", "top/sub/deeper/c.kml", "top/e.xml", "top/~lock.kml",
                             "top/.dot.kml", "top/Z/z.kml", "single.xml", "top/d.KMZ", "top/sub/f.kmz"}) {
        std::filesystem::create_directories(std::filesystem::path(folder.file(name)).parent_path());
        folder.write(name, "<broken");
    }
    const ToolRun run = Kml2csv(folder, GetParam().arguments);
    EXPECT_EQ(run.exitCode, 1);
    std::string reported;
    // Each report's input is the rest of the line that follows "Error reading ".
    for (std::size_t at = run.err.find("Error reading "); at != std::string::npos;
         at = run.err.find("Error reading ", at + 1)) {
        const std::size_t start = at + std::string("Error reading ").size();
        reported += run.err.substr(start, run.err.find('\n', start) - start) + "\n";
    }
    EXPECT_EQ(reported, GetParam().failedInOrder);
}

// The expected orders show each folder's files before those of its subfolders, level by level,
// with sub ahead of Z, which is not bytewise order. single.xml is converted despite the default
// extensions because it is named directly. Without -r, "top/sub" is itself reported as a failed
// input.
INSTANTIATE_TEST_SUITE_P(
    Table, Kml2csvRecursive,
    ::testing::Values(RecursiveCase{"-r top single.xml", "top/b.kml\ntop/d.KMZ\ntop/sub/A.KML\ntop/sub/f.kmz\n"
                                                         "top/Z/z.kml\ntop/sub/deeper/c.kml\nsingle.xml\n"},
                      RecursiveCase{"--recursive --ext '*' top", "top/b.kml\ntop/d.KMZ\ntop/e.xml\ntop/sub/A.KML\n"
                                                                 "top/sub/f.kmz\ntop/Z/z.kml\ntop/sub/deeper/c.kml\n"},
                      RecursiveCase{"--ext xml top/sub", "top/sub\n"},
                      RecursiveCase{"-r --ext kmz,xml top", "top/d.KMZ\ntop/e.xml\ntop/sub/f.kmz\n"},
                      RecursiveCase{"-r --ext kml top/sub", "top/sub/A.KML\ntop/sub/deeper/c.kml\n"},
                      RecursiveCase{"-r --ext '*.KMZ, .xml' top", "top/d.KMZ\ntop/e.xml\ntop/sub/f.kmz\n"},
                      RecursiveCase{"-r --ext '*.kml' top/sub", "top/sub/A.KML\ntop/sub/deeper/c.kml\n"}));

// A folder that gives no file is named on standard error; the others still convert.
TEST(Kml2csvRecursiveNothingFound, SaysSoForEachSuchFolder)
{
    // empty/deeper gives no files either, yet only "empty" is named. maps/b.txt is ignored.
    // "'.kml,*.kmz'" is reported as "kml, kmz".
    TempFolder folder;
    std::filesystem::create_directories(folder.file("empty/deeper"));
    std::filesystem::create_directories(folder.file("maps"));
    folder.write("maps/a.kml", kDocument);
    folder.write("maps/b.txt", "text");
    const ToolRun run = Kml2csv(folder, "-r --ext '.kml,*.kmz' empty maps");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "No files with the extension(s) kml, kmz were found in empty.\n");
    EXPECT_TRUE(std::filesystem::exists(folder.file("maps/a.csv")));
}

// One command line and how the tool should answer it.
struct UsageCase
{
    const char* arguments;
    int exitCode;
    const char* outputStart; // on standard output, or on standard error when the code is 2
};

class Kml2csvUsage : public ::testing::TestWithParam<UsageCase>
{
};

// Only a prefix is compared: an empty outputStart accepts any output. Exit code 2 means a usage
// error, so the text is read from standard error.
TEST_P(Kml2csvUsage, AnswersAsUsersExpect)
{
    TempFolder folder;
    folder.write("a.kml", kDocument);
    const ToolRun run = Kml2csv(folder, GetParam().arguments);
    EXPECT_EQ(run.exitCode, GetParam().exitCode);
    const std::string& shown = run.exitCode == 2 ? run.err : run.out;
    EXPECT_EQ(shown.substr(0, std::string(GetParam().outputStart).size()), GetParam().outputStart) << shown;
}

// The table fixes the option rules: --description-fields needs --table, while --points excludes
// --table but goes with --description-fields. "-o" must name an existing folder.
INSTANTIATE_TEST_SUITE_P(
    Table, Kml2csvUsage,
    ::testing::Values(UsageCase{"--help", 0, "Flattens KML"}, UsageCase{"--version", 0, "kml2csv 1.0.0\n"},
                      UsageCase{"", 2, "files is required"}, UsageCase{"--bogus a.kml", 2, "The following argument"},
                      UsageCase{"-j 0 a.kml", 2, "--jobs"}, UsageCase{"--encoding latin9 a.kml", 2, "--encoding"},
                      UsageCase{"- a.kml", 2, "- (standard input) must be the only input."},
                      UsageCase{"-d '' a.kml", 2, "--delimiter: must not be empty"},
                      UsageCase{"-r --ext ' , ' a.kml", 2, "--ext: must name an extension"},
                      UsageCase{"-o nowhere a.kml", 2, "Folder does not exist. Please select another folder.\n"},
                      UsageCase{"--description-fields a.kml", 2, "--description-fields requires --table"},
                      UsageCase{"--table --description-fields a.kml", 0, ""},
                      UsageCase{"--points --table a.kml", 2, "--table excludes --points"},
                      UsageCase{"--points a.kml", 0, ""}, UsageCase{"--points --description-fields a.kml", 0, ""}));

} // namespace
