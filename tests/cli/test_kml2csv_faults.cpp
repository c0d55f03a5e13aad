// SPDX-License-Identifier: MIT
// Faults that reach the real kml2csv: a full disk behind standard output, an output path taken by
// a folder, and the program killed in the middle of a large file.
#include "child_program.h"
#include "temp_folder.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>

using namespace plexaroute::testing;

namespace {

constexpr const char* kDocument = "<kml><Document><name>Trip</name><Folder/></Document></kml>";
constexpr const char* kLines = "kml,Document,name,Trip\r\nkml,Document,Folder,\r\n";

TEST(Kml2csvFaults, FullDiskBehindStandardOutput)
{
    TempFolder folder;
    const ProgramRun run = RunProgram({KML2CSV_PATH, "-"}, folder.write("a.kml", kDocument), "/dev/full");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "No space left on device\n");
}

// kml2csv reading `input` through a pipe, as in `cat a.kml | kml2csv -`, with standard descriptors
// closed by the shell's `redirections` (such as ">&-"): a pipe makes it keep a copy of its input in a
// file of its own, the first file it opens.
ProgramRun RunPipedWithRedirections(const std::string& redirections, const std::string& input)
{
    return RunProgram({"/bin/sh", "-c", "cat \"$1\" | \"$0\" - " + redirections, KML2CSV_PATH, input});
}

TEST(Kml2csvFaults, ClosedStandardDescriptorsFailAsClosedOnes)
{
    TempFolder folder;
    const std::string input = folder.write("a.kml", kDocument);
    const struct
    {
        const char* redirections;
        int exitCode;
        const char* out;
        const char* err;
    } cases[] = {
        {">&-", 1, "", "Bad file descriptor\n"},
        {"<&-", 1, "", "Error reading standard input\nerror:Bad file descriptor\nLine:0\nposition:0\n"},
        {"2>&-", 0, kLines, ""},
        {"<&- >&-", 1, "", "Error reading standard input\nerror:Bad file descriptor\nLine:0\nposition:0\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.redirections);
        const ProgramRun run = RunPipedWithRedirections(c.redirections, input);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, c.err);
    }
}

// Piped standard input is kept whole in the temporary folder, for a second reading; when the folder
// cannot take it, the message says where and why.
TEST(Kml2csvFaults, StandardInputCopyThatCannotBeKept)
{
    TempFolder folder;
    // Far more input than output: a long comment, which gives no line.
    const std::string input = folder.write("a.kml", "<!--" + std::string(100000, 'c') + "-->" + kDocument);
    const struct
    {
        const char* setting; // run by the shell before kml2csv starts
        std::string folder;
        const char* reason;
    } cases[] = {
        {"TMPDIR=$2/missing; export TMPDIR", folder.file("missing"), "No such file or directory"},
        // A copy larger than the files the process may write stands for a full disk.
        {"TMPDIR=$2; export TMPDIR; trap '' XFSZ; ulimit -f 16", folder.path(), "File too large"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        const ProgramRun run = RunProgram(
            {"/bin/sh", "-c", std::string(c.setting) + "; cat \"$1\" | \"$0\" -", KML2CSV_PATH, input, folder.path()});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "Error reading standard input\nerror:Cannot keep a copy of standard input in " + c.folder +
                               ": " + c.reason + "\nLine:0\nposition:0\n");
    }
}

TEST(Kml2csvFaults, OutputTakenByAFolderFailsThatFileOnly)
{
    TempFolder folder;
    std::filesystem::create_directory(folder.file("b.csv"));
    const ProgramRun run = RunProgram({KML2CSV_PATH, folder.write("a.kml", kDocument), folder.write("b.kml", kDocument),
                                       folder.write("c.kml", kDocument)});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "Cannot write " + folder.file("b.csv") + ": Is a directory\n");
    EXPECT_EQ(ReadFile(folder.file("a.csv")), kLines);
    EXPECT_EQ(ReadFile(folder.file("c.csv")), kLines);
    EXPECT_EQ(folder.listing(), "a.csv a.kml b.csv b.kml c.csv c.kml");
}

// The temporary file beside `target`, once kml2csv has written into it; empty if none appeared.
std::string AwaitTemporaryFile(const TempFolder& folder, const std::string& target)
{
    const std::string prefix = "." + target + ".";
    for (int polls = 0; polls < 60000; ++polls) {
        for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
            if (entry.path().filename().string().starts_with(prefix) && entry.file_size() > 0) {
                return entry.path().string();
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return "";
}

std::string BigDocument()
{
    std::string document = "<a>";
    while (document.size() < (64 << 20)) {
        document += "<b>value</b>";
    }
    return document + "</a>";
}

TEST(Kml2csvFaults, KilledInTheMiddleLeavesTheEarlierOutputAndATemporaryFile)
{
    TempFolder folder;
    const std::string input = folder.write("big.kml", BigDocument());
    folder.write("big.csv", "earlier");
    ChildProgram child({KML2CSV_PATH, input});
    const std::string temporary = AwaitTemporaryFile(folder, "big.csv");
    ASSERT_NE(temporary, "") << "kml2csv never started writing";
    ::kill(child.pid(), SIGKILL);
    EXPECT_EQ(child.wait().signal, SIGKILL);
    EXPECT_EQ(ReadFile(folder.file("big.csv")), "earlier");
    // Nothing can remove the temporary file of a killed process; it is a dot-file beside the target.
    EXPECT_TRUE(std::filesystem::exists(temporary));
}

// The signals that end a run from outside (Ctrl-C, kill, a closed terminal, a closed pipe) remove the
// temporary file and then end kml2csv as they do by default.
TEST(Kml2csvFaults, SignalledInTheMiddleLeavesTheEarlierOutputAndNoTemporaryFile)
{
    TempFolder folder;
    const std::string input = folder.write("big.kml", BigDocument());
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
        SCOPED_TRACE(signal);
        folder.write("big.csv", "earlier");
        ChildProgram child({KML2CSV_PATH, input});
        ASSERT_NE(AwaitTemporaryFile(folder, "big.csv"), "") << "kml2csv never started writing";
        ::kill(child.pid(), signal);
        EXPECT_EQ(child.wait().signal, signal);
        EXPECT_EQ(ReadFile(folder.file("big.csv")), "earlier");
        EXPECT_EQ(folder.listing(), "big.csv big.kml");
    }
}

} // namespace
