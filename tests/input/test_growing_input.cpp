// SPDX-License-Identifier: MIT
// An input that another program keeps writing while it is converted.
#include "convert_file.h"
#include "temp_folder.h"

#include <fstream>
#include <gtest/gtest.h>

using namespace plexaroute;
using namespace plexaroute::testing;

namespace {

// Appends to the input each time the conversion reports progress, as a writer that never stops
// would; gives up after many rounds so that a conversion that reads without end fails, not hangs.
class GrowingInput : public ProgressObserver
{
public:
    GrowingInput(std::string path, std::string growth) : m_path(std::move(path)), m_growth(std::move(growth)) {}
    bool update(std::uint64_t, std::uint64_t) override
    {
        std::ofstream(m_path, std::ios::app) << m_growth;
        return ++m_rounds < kGiveUp;
    }
    static constexpr int kGiveUp = 1000;

private:
    std::string m_path;
    std::string m_growth;
    int m_rounds = 0;
};

struct GrowthCase
{
    const char* name;
    std::string start;  // the file when the conversion opens it
    std::string growth; // appended on every progress report
    ConversionStatus status;
    std::string output; // when converted
};

void PrintTo(const GrowthCase& c, std::ostream* os)
{
    *os << c.name;
}

class GrowingInputs : public ::testing::TestWithParam<GrowthCase>
{
};

TEST_P(GrowingInputs, AreConvertedAsTheyWereWhenOpened)
{
    TempFolder folder;
    const std::string input = folder.write("a.kml", GetParam().start);
    GrowingInput growing(input, GetParam().growth);
    const ConversionResult result = ConvertFile(input, folder.file("a.csv"), {}, &growing);
    EXPECT_EQ(result.status, GetParam().status) << result.description;
    EXPECT_EQ(ReadFile(folder.file("a.csv")), GetParam().output);
}

// A chunk's worth of values, so that the file grows faster than it is read.
const std::string kLotsOfValues = [] {
    std::string values;
    while (values.size() < (1 << 20)) {
        values += "<b>value</b>";
    }
    return values;
}();

INSTANTIATE_TEST_SUITE_P(Table, GrowingInputs,
                         ::testing::Values(GrowthCase{"CompleteDocument", "<a>" + kLotsOfValues + "</a>", "<!--more-->",
                                                      ConversionStatus::Ok,
                                                      [] {
                                                          std::string lines;
                                                          for (std::size_t i = 0; i < kLotsOfValues.size() / 12; ++i) {
                                                              lines += "a,b,value\r\n";
                                                          }
                                                          return lines;
                                                      }()},
                                           GrowthCase{"DocumentStillBeingWritten", "<a>", kLotsOfValues,
                                                      ConversionStatus::ParseError, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
