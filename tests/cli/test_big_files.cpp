// SPDX-License-Identifier: MIT
// Files of a GiB and more, generated on the fly in a temporary folder and removed afterwards. They
// take minutes and disk space, so they run only with PLEXAROUTE_BIG_TESTS=1 (`make test-big`).
#include "child_program.h"
#include "temp_folder.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string_view>

using namespace plexaroute::testing;

namespace {

constexpr std::uintmax_t kGiB = 1ULL << 30;

class BigFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (std::getenv("PLEXAROUTE_BIG_TESTS") == nullptr) {
            GTEST_SKIP() << "set PLEXAROUTE_BIG_TESTS=1 (make test-big) to run";
        }
    }
};

// Converts `input` into the folder with kml2csv and returns the run, memory measured.
ProgramRun Convert(const TempFolder& folder, const std::string& input, const std::string& format = "")
{
    std::vector<std::string> arguments = {KML2CSV_PATH, "-o", folder.path(), "--encoding", "utf-8", input};
    if (!format.empty()) {
        arguments.insert(arguments.begin() + 1, format);
    }
    const ProgramRun run = RunMeasuringMemory(arguments);
    std::printf("%s: exit %d, peak memory %ld MiB\n", input.c_str(), run.exitCode, run.maxRssKb / 1024);
    return run;
}

// Writes `before`, one GiB of `filler`, then `after`.
void WriteAroundOneGibibyte(const std::string& path, std::string_view before, char filler, std::string_view after)
{
    std::ofstream out(path, std::ios::binary);
    out << before;
    const std::string block(1 << 20, filler);
    for (std::uintmax_t written = 0; written < kGiB; written += block.size()) {
        out << block;
    }
    out << after;
}

TEST_F(BigFiles, OneGibibyteTextValueConvertsInMemoryBoundedByTheValue)
{
    TempFolder folder;
    const std::string input = folder.file("value.xml");
    WriteAroundOneGibibyte(input, "<a><b>", 'v', "</b></a>");
    const ProgramRun run = Convert(folder, input);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(std::filesystem::file_size(folder.file("value.csv")), kGiB + 6); // "a,b," value CR LF
    if (!kUnderAddressSanitizer) {
        EXPECT_LT(run.maxRssKb * 1024ULL, 4 * kGiB);
    }
}

// Beyond what libxml2 reads even with its limits lifted (1,000,000,000 bytes in one CDATA section):
// a clear refusal with libxml2's reason, never a wrong or partial output.
TEST_F(BigFiles, OneGibibyteCdataSectionIsRefusedWithoutOutput)
{
    TempFolder folder;
    const std::string input = folder.file("cdata.xml");
    WriteAroundOneGibibyte(input, "<a><b>1</b><![CDATA[", 'c', "]]></a>");
    const ProgramRun run = Convert(folder, input);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("error:CData section too big found"), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(folder.file("cdata.csv")));
}

TEST_F(BigFiles, FourGibibyteFileConvertsInSmallMemoryInEitherFormat)
{
    TempFolder folder;
    const std::string input = folder.file("large.kml");
    const ProgramRun generated = RunProgram({GENERATE_KML_PATH, input, "4096"});
    ASSERT_EQ(generated.exitCode, 0) << generated.err;
    ASSERT_GT(std::filesystem::file_size(input), 4 * kGiB - (64 << 20));
    const ProgramRun run = Convert(folder, input);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_GT(std::filesystem::file_size(folder.file("large.csv")), kGiB);
    if (!kUnderAddressSanitizer) {
        EXPECT_LT(run.maxRssKb, 64 * 1024);
    }
    // The table keeps its rows until the header is known: in a temporary file, not in memory.
    const ProgramRun table = Convert(folder, input, "--table");
    ASSERT_EQ(table.exitCode, 0) << table.err;
    EXPECT_GT(std::filesystem::file_size(folder.file("large.csv")), kGiB / 4);
    if (!kUnderAddressSanitizer) {
        EXPECT_LT(table.maxRssKb, 64 * 1024);
    }
}

} // namespace
