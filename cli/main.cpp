// SPDX-License-Identifier: MIT
#include "batch.h"
#include "folder_inputs.h"
#include "paths.h"
#include "signal_removed_file.h"
#include "standard_descriptors.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <iostream>
#include <map>
#include <string>
#include <string_view>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace plexaroute;

namespace {

// Documented exit codes.
constexpr int kAllConverted = 0;
// Returned when any file, or standard input, failed to convert, even if the others converted;
// under -r a folder that could not be read also leads here.
constexpr int kSomeFailed = 1;
// Returned for a CLI11 parse error other than --help or --version, and for the checks main makes
// after parsing.
constexpr int kUsageError = 2;

// The words -d knows by name; DelimiterText passes any other text through unchanged, so "-d |"
// gives "|" and "-d tab" gives a tab character.
const std::map<std::string, std::string> kDelimiterWords = {
    {"comma", ","}, {"comma-space", ", "}, {"semicolon", ";"}, {"tab", "\t"}};

// Holds the same three names that the --encoding check allows, so the .at() lookup in main finds
// every value that got past parsing.
const std::map<std::string, OutputEncoding> kEncodingNames = {{"windows-1252", OutputEncoding::Windows1252},
                                                              {"utf-8", OutputEncoding::Utf8},
                                                              {"utf-8-bom", OutputEncoding::Utf8Bom}};

// The values CLI11 fills from the command line; an option left out keeps the default given here.
struct CommandLine
{
    std::vector<std::string> inputs;
    std::string outputFolder;
    std::string delimiter = "comma";
    std::string encoding = "windows-1252";
    bool table = false;
    bool points = false;
    bool descriptionFields = false;
    bool recursive = false;
    std::string extensions = "kml,kmz";
    // hardware_concurrency() may return 0 when the count is unknown, and max() turns that into one
    // job.
    unsigned jobs = std::max(1u, std::thread::hardware_concurrency());
};

std::string DelimiterText(const std::string& word)
{
    // An unknown word is taken as the delimiter text itself, so "semicolon" becomes ";" while ";;"
    // stays ";;".
    const auto found = kDelimiterWords.find(word);
    return found == kDelimiterWords.end() ? word : found->second;
}

// How a failed file is told on standard error.
std::string FailureMessage(const BatchItem& item)
{
    // A parse error gets ParseErrorMessage's wording from the input and the result, and a write
    // error's description stands alone. Every other status is prefixed "Error converting <input>:
    // ".
    switch (item.result.status) {
    case ConversionStatus::ParseError:
        return ParseErrorMessage(item.input, item.result);
    case ConversionStatus::WriteError:
        return item.result.description;
    default:
        return "Error converting " + item.input + ": " + item.result.description;
    }
}

// `message` as lines for standard error: each ends with LF (the window's messages end theirs with CR
// LF), and none is blank (a reason from libxml2 ends with a line end of its own).
std::string LinesForStandardError(std::string_view message)
{
    // Each CR or LF becomes one LF, and only after text that does not already end with one, so
    // line ends at the start vanish. For example, "a\r\n\nb" gives "a\nb\n", and an empty message
    // gives an empty string.
    std::string lines;
    for (const char c : message) {
        const bool lineEnd = c == '\r' || c == '\n';
        if (!lineEnd) {
            lines += c;
        } else if (!lines.empty() && lines.back() != '\n') {
            lines += '\n';
        }
    }
    if (!lines.empty() && lines.back() != '\n') {
        lines += '\n';
    }
    return lines;
}

// A one-line progress display on standard error, shown only when that is a terminal.
class ProgressLine
{
public:
    // Decided once, when the object is built, so a redirected standard error never receives the
    // escape sequences.
    ProgressLine() : m_enabled(isatty(STDERR_FILENO) != 0) {}
    void show(std::size_t index, std::size_t count, const std::string& input)
    {
        if (m_enabled) {
            // "\r\033[K" returns to the start of the line and erases it, so each call overwrites
            // the last. The index counts from 0 and is shown from 1: index 0 of 3 shows "[1/3]".
            std::cerr << "\r\033[K[" << index + 1 << "/" << count << "] Converting " << GetFileName(input)
                      << std::flush;
        }
    }
    void clear()
    {
        if (m_enabled) {
            // Leaves an empty line, so text written next starts at the first column instead of
            // after the progress text.
            std::cerr << "\r\033[K" << std::flush;
        }
    }

private:
    bool m_enabled;
};

// Tells what the user should know of a conversion that succeeded (placemarks whose coordinates
// cannot be read), one line a fact; the exit status does not change.
void ShowNotices(const std::string& input, const ConversionResult& result)
{
    // Each notice goes out as its own line, prefixed with the input's name.
    for (const std::string& notice : result.notices) {
        std::cerr << LinesForStandardError(input + ": " + notice);
    }
}

int ConvertStandardInput(const ConversionOptions& options)
{
    DescriptorByteSink output(STDOUT_FILENO);
    const ConversionResult result = ConvertStream(STDIN_FILENO, output, options);
    // A true result means the conversion succeeded; its notices are still shown, and the exit
    // status stays 0.
    if (result) {
        ShowNotices("standard input", result);
        return kAllConverted;
    }
    // The empty second member is the output path, which standard input does not have; "standard
    // input" stands in the message where a file name would be.
    std::cerr << LinesForStandardError(FailureMessage({"standard input", "", result}));
    return kSomeFailed;
}

int ConvertFiles(const CommandLine& commandLine, const ConversionOptions& options)
{
    bool anyFailed = false;
    // The list is copied because -r replaces folder arguments by their files while the parsed list
    // stays as given.
    std::vector<std::string> inputs = commandLine.inputs;
    if (commandLine.recursive) {
        // The first report marks the run as failed, because a folder that could not be read is an
        // error. The second only tells the user a folder gave no file.
        inputs = ExpandFolderArguments(
            inputs, ExtensionList(commandLine.extensions),
            [&](const std::string& line) {
                std::cerr << LinesForStandardError(line);
                anyFailed = true;
            },
            [](const std::string& line) { std::cerr << LinesForStandardError(line); });
    }
    std::vector<BatchItem> items;
    for (const std::string& input : inputs) {
        // Each item pairs an input with its output path, worked out from the -o folder, which is
        // empty when -o is not given. The result starts empty until RunBatch fills it.
        items.push_back({input, OutputPathFor(input, commandLine.outputFolder), {}});
    }
    ProgressLine progress;
    // The first callback gets an item's index and redraws the progress line; the second gets a
    // finished item and reports its notices and any failure.
    RunBatch(
        items, options, commandLine.jobs,
        [&](std::size_t index) { progress.show(index, items.size(), items[index].input); },
        [&](const BatchItem& item) {
            // The progress line is cleared before any message, so a notice or failure starts on a
            // clean line instead of being appended to the progress text.
            if (!item.result.notices.empty()) {
                progress.clear();
                ShowNotices(item.input, item.result);
            }
            if (!item.result) {
                progress.clear();
                std::cerr << LinesForStandardError(FailureMessage(item));
                anyFailed = true;
            }
        });
    // Clearing once more at the end keeps the last progress text from staying in front of the
    // shell prompt.
    progress.clear();
    return anyFailed ? kSomeFailed : kAllConverted;
}

} // namespace

int main(int argc, char** argv)
{
    // Runs before anything opens a file or writes, ahead of the options being read.
    FillClosedStandardDescriptors();
    RemoveTemporaryFilesOnSignals();
    CLI::App app{
        "Flattens KML and other XML files into delimited text: one line per value, each line the path of "
        "element names, then the value. With --table, writes one row per placemark instead (of a GPX file: per "
        "waypoint, route and track); with --points, one row per point of the placemarks' geometries (of a "
        "GPX file: per waypoint, route point and track point).",
        "kml2csv"};
    app.set_version_flag("--version", std::string("kml2csv ") + PLEXAROUTE_VERSION);
    app.footer("Exit status: 0 when every file converted, 1 when any failed, 2 for a usage error.");
    CommandLine commandLine;
    // required() makes a run without inputs a CLI11 parse error, which ends with exit status 2.
    app.add_option("files", commandLine.inputs,
                   "Input files (and folders with -r); each becomes <name without its extension>.csv beside it, "
                   "or <name> (2).csv when an earlier input of the run has that result. "
                   "A single - reads standard input and writes standard output.")
        ->required();
    app.add_option("-o,--output-dir", commandLine.outputFolder, "Put every result into this existing folder");
    // An empty delimiter would run the path's names together into lines no one can split.
    app.add_option("-d,--delimiter", commandLine.delimiter,
                   "comma (default), comma-space, semicolon, tab, or any other text used as it stands")
        ->check(CLI::Validator(
            [](const std::string& text) { return text.empty() ? std::string("must not be empty") : std::string(); },
            "NOT EMPTY"));
    // The option is kept so that --points can exclude it: giving both is a usage error.
    CLI::Option* table = app.add_flag(
        "--table", commandLine.table,
        "One row per placemark with a header row, quoted as RFC 4180 has it: folder, name, description, "
        "timestamp, begin, end, geometry, longitude, latitude, altitude, wkt, style, icon, line_color, "
        "fill_color, id, then one column per ExtendedData field. A GPX file (root element gpx) gives a row "
        "per wpt, rte and trk, named in the geometry column, its other values as columns");
    app.add_flag(
           "--points", commandLine.points,
           "One row per point of every placemark's geometry (each tuple of a line or polygon ring, each point "
           "of a track with its time) with a header row: folder, name, part, point, time, longitude, latitude, "
           "altitude, then one column per ExtendedData field and per array of a track's values. A GPX file gives a "
           "row per wpt, rtept and trkpt, with its time, elevation and other values")
        ->excludes(table);
    app.add_flag("--description-fields", commandLine.descriptionFields,
                 "With --table or --points: the fields a description holds in its HTML (table rows of two cells, "
                 "or lines \"name: value\" or \"name = value\") as columns too, after the ExtendedData columns");
    app.add_option("--encoding", commandLine.encoding,
                   "Output encoding: windows-1252 (default), utf-8, or utf-8-bom (UTF-8 with a byte-order mark, for "
                   "spreadsheet programs)")
        ->check(CLI::IsMember({"windows-1252", "utf-8", "utf-8-bom"}));
    app.add_flag("-r,--recursive", commandLine.recursive,
                 "Replace each folder among the inputs by its files with an extension of --ext, in it and all its "
                 "subfolders, as the window's folder scan finds them");
    app.add_option(
           "--ext", commandLine.extensions,
           "Extensions of the files -r finds, separated by commas, each with or without *. or . and in any case "
           "(default kml,kmz; * for every file)")
        ->check(CLI::Validator(
            [](const std::string& text) {
                // Rejects text from which ExtensionList keeps no extension, such as an empty
                // value.
                return ExtensionList(text).text().empty() ? std::string("must name an extension") : std::string();
            },
            ""));
    app.add_option("-j,--jobs", commandLine.jobs,
                   "Files converted at once (default: the number of cores); a large file converting alone "
                   "takes the cores left")
        ->check(CLI::Range(1u, 1024u));
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // app.exit prints the help, version or error and returns CLI11's code, which is 0 for
        // --help and --version. Any other code is mapped to 2.
        const int code = app.exit(e);
        return code == 0 ? kAllConverted : kUsageError;
    }

    // Checked by hand after parsing, with a message in the same style as CLI11's.
    if (commandLine.descriptionFields && !commandLine.table && !commandLine.points) {
        std::cerr << "--description-fields requires --table or --points\nRun with --help for more information.\n";
        return kUsageError;
    }
    // "-" means standard input only when it is the sole input; mixed with files it is rejected
    // below.
    const bool standardInput = commandLine.inputs == std::vector<std::string>{"-"};
    if (!standardInput &&
        std::find(commandLine.inputs.begin(), commandLine.inputs.end(), "-") != commandLine.inputs.end()) {
        std::cerr << "- (standard input) must be the only input.\n";
        return kUsageError;
    }
    // An empty folder means -o was not given; a folder that is given must already exist.
    if (!commandLine.outputFolder.empty() && !FolderExists(commandLine.outputFolder)) {
        std::cerr << "Folder does not exist. Please select another folder.\n";
        return kUsageError;
    }
    // --points is tested first, though --points and --table together have already been rejected.
    // With neither flag, the output is the flattened form.
    const ConversionOptions options{DelimiterText(commandLine.delimiter), kEncodingNames.at(commandLine.encoding),
                                    commandLine.points  ? OutputFormat::Points
                                    : commandLine.table ? OutputFormat::Table
                                                        : OutputFormat::Flattened,
                                    commandLine.descriptionFields};
    return standardInput ? ConvertStandardInput(options) : ConvertFiles(commandLine, options);
}
