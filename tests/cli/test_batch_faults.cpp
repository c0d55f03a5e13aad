// SPDX-License-Identifier: MIT
// Faults while kml2csv's batch writes its outputs, through the writer's seam: running as root, a
// test cannot make a real file read-only or a disk full.
#include "atomic_file_sink.h"
#include "batch.h"
#include "failing_byte_sink.h"
#include "folder_inputs.h"
#include "temp_folder.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace plexaroute;
using namespace plexaroute::testing;

namespace {

// One document with a name and an empty folder; kLines is the CSV it converts to, one CRLF-ended
// line per element.
constexpr const char* kDocument = "<kml><Document><name>Trip</name><Folder/></Document></kml>";
constexpr const char* kLines = "kml,Document,name,Trip\r\nkml,Document,Folder,\r\n";

// Opens the output `failing` with the sink `fault` makes, every other one as a real atomic file.
OutputOpener FailOne(const std::string& failing, std::function<std::unique_ptr<ByteSink>(const std::string&)> fault)
{
    // The lambda captures by copy, so it outlives this call's arguments.
    return [=](const std::string& path) -> std::unique_ptr<ByteSink> {
        return path == failing ? fault(path) : std::make_unique<AtomicFileSink>(path);
    };
}

std::vector<BatchItem> Items(const std::vector<std::string>& inputs)
{
    std::vector<BatchItem> items;
    for (const std::string& input : inputs) {
        // The empty second argument puts each output beside its input with a .csv extension, as
        // the folder listings show.
        items.push_back({input, OutputPathFor(input, ""), {}});
    }
    return items;
}

// Runs the batch and returns the messages of the failed items, in input order.
std::vector<std::string> FailuresOfBatch(std::vector<BatchItem>& items, const OutputOpener& open = {})
{
    std::vector<std::string> failures;
    RunBatch(
        items, {}, 2, [](std::size_t) {},
        [&](const BatchItem& item) {
            if (!item.result) {
                // A parse error is reported through ParseErrorMessage with its input; any other
                // failure by its description.
                failures.push_back(item.result.status == ConversionStatus::ParseError
                                       ? ParseErrorMessage(item.input, item.result)
                                       : item.result.description);
            }
        },
        open);
    return failures;
}

struct OutputFault
{
    const char* name;
    std::function<std::unique_ptr<ByteSink>(const std::string&)> fault;
    std::string failure; // what is reported for the file; "<output>" stands for its output path
};

// Lets googletest print a case by its name.
void PrintTo(const OutputFault& c, std::ostream* os)
{
    *os << c.name;
}

// A fault while one file's output is written, or memory that runs out then, fails that file alone.
class BatchOutputFaults : public ::testing::TestWithParam<OutputFault>
{
};

TEST_P(BatchOutputFaults, FailOneFileAndKeepItsEarlierOutput)
{
    TempFolder folder;
    const std::string first = folder.write("a.kml", kDocument);
    const std::string second = folder.write("b.kml", kDocument);
    const std::string third = folder.write("c.kml", kDocument);
    // b.csv already holds other content, which a failing write must leave as it was.
    folder.write("b.csv", "earlier");
    std::vector<BatchItem> items = Items({first, second, third});
    const std::vector<std::string> failures = FailuresOfBatch(items, FailOne(folder.file("b.csv"), GetParam().fault));
    std::string failure = GetParam().failure;
    if (const std::size_t at = failure.find("<output>"); at != std::string::npos) {
        // 8 is the length of "<output>".
        failure.replace(at, 8, folder.file("b.csv"));
    }
    EXPECT_EQ(failures, std::vector<std::string>{failure});
    EXPECT_EQ(ReadFile(folder.file("a.csv")), kLines);
    EXPECT_EQ(ReadFile(folder.file("b.csv")), "earlier");
    EXPECT_EQ(ReadFile(folder.file("c.csv")), kLines);
    // The atomic sink must not leave a temporary file behind when a write fails.
    EXPECT_EQ(folder.listing(), "a.csv a.kml b.csv b.kml c.csv c.kml") << "no temporary file left";
}

INSTANTIATE_TEST_SUITE_P(
    Table, BatchOutputFaults,
    ::testing::Values(
        OutputFault{"ReadOnlyOutputFile",
                    [](const std::string&) -> std::unique_ptr<ByteSink> { throw WriteFailure("Permission denied"); },
                    "Cannot write <output>: Permission denied"},
        OutputFault{"FullDisk",
                    [](const std::string& path) {
                        // Wraps a real atomic sink, so the fault goes through the atomic file's
                        // own failure path.
                        return std::make_unique<FailingByteSink>(0, std::make_unique<AtomicFileSink>(path));
                    },
                    "Cannot write <output>: No space left on device"},
        OutputFault{"WriteFailsHalfWay",
                    [](const std::string& path) {
                        return std::make_unique<FailingByteSink>(20, std::make_unique<AtomicFileSink>(path));
                    },
                    "Cannot write <output>: No space left on device"},
        OutputFault{"OutOfMemoryAsTheOutputOpens",
                    [](const std::string&) -> std::unique_ptr<ByteSink> { throw std::bad_alloc(); }, "Out of memory"},
        OutputFault{"OutOfMemoryAsTheOutputIsWritten",
                    [](const std::string& path) {
                        return std::make_unique<FailingByteSink>(0, std::make_unique<AtomicFileSink>(path),
                                                                 FailingByteSink::Fault::OutOfMemory);
                    },
                    "Out of memory"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BatchInputs, DeletedBetweenListingAndConvertingIsAParseError)
{
    TempFolder folder;
    folder.write("a.kml", kDocument);
    const std::string gone = folder.write("b.kml", kDocument);
    folder.write("c.kml", kDocument);
    // Any call to the listing's report callbacks fails the test.
    const auto unexpected = [](const std::string& line) { ADD_FAILURE() << line; };
    std::vector<BatchItem> items =
        Items(ExpandFolderArguments({folder.path()}, ExtensionList("kml"), unexpected, unexpected));
    ASSERT_EQ(items.size(), 3u);
    // The file goes between listing and converting.
    std::filesystem::remove(gone);
    EXPECT_EQ(FailuresOfBatch(items),
              std::vector<std::string>{"Error reading " + gone +
                                       "\r\nerror:No such file or directory\r\nLine:0\r\nposition:0"});
    // No b.csv is made for the input that failed.
    EXPECT_EQ(folder.listing(), "a.csv a.kml c.csv c.kml");
}

} // namespace
