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

TEST(Kml2csvFaults, KilledInTheMiddleLeavesTheEarlierOutputAndATemporaryFile)
{
    TempFolder folder;
    std::string document = "<a>";
    while (document.size() < (64 << 20)) {
        document += "<b>value</b>";
    }
    const std::string input = folder.write("big.kml", document + "</a>");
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

} // namespace
