// SPDX-License-Identifier: MIT
#include "progress_position.h"

#include <gtest/gtest.h>

using plexaroute::ProgressPosition;

namespace {

// One row of the table: the progress a run of `files` files shows when `filesDone` are finished
// and the current one has read `bytesRead` of `total` bytes. The rows are consistent with
// floor(100 × (filesDone + min(bytesRead / total, 1)) / files), held to 99 until every file is
// done. For example, 1 of 3 done gives 33.
struct PositionCase
{
    // Used by the instantiation's name generator as the test's name, so each must be a valid,
    // distinct test name.
    const char* name;
    int filesDone;
    std::uint64_t bytesRead;
    // Zero stands for a size that could not be read; the row then counts no bytes of the current
    // file.
    std::uint64_t total;
    int files;
    int expected;
};

class ProgressPositionTest : public ::testing::TestWithParam<PositionCase>
{
};

TEST_P(ProgressPositionTest, IsTheWorkDoneRoundedDown)
{
    // The cases cover a file read past its size at open (3000 of 1000 bytes counts as one whole
    // file, giving 50) and a zero file count (0).
    const PositionCase& c = GetParam();
    EXPECT_EQ(ProgressPosition(c.filesDone, c.bytesRead, c.total, c.files), c.expected);
}

// Byte counts near 3e12 check that the product does not overflow before the division.
INSTANTIATE_TEST_SUITE_P(Table, ProgressPositionTest,
                         ::testing::Values(PositionCase{"FirstOfOneStarting", 0, 0, 1000, 1, 0},
                                           PositionCase{"HalfOfTheFirstOfTwo", 0, 500, 1000, 2, 25},
                                           PositionCase{"SecondOfThreeStarting", 1, 0, 0, 3, 33},
                                           PositionCase{"ExactPercentInWholeFiles", 29, 0, 0, 100, 29},
                                           PositionCase{"ReadToTheEndButNotDone", 0, 1000, 1000, 1, 99},
                                           PositionCase{"LastOfThreeReadToTheEnd", 2, 1000, 1000, 3, 99},
                                           PositionCase{"LastDone", 1, 0, 0, 1, 100},
                                           PositionCase{"UnknownSizeCountsAsNothingRead", 1, 4096, 0, 2, 50},
                                           PositionCase{"ReadBeyondTheSizeAtOpen", 0, 3000, 1000, 2, 50},
                                           PositionCase{"AHugeFile", 0, 1'500'000'000'000ULL, 3'000'000'000'000ULL, 1,
                                                        50},
                                           PositionCase{"NoFiles", 0, 0, 0, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
