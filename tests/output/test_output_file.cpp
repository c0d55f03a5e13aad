// SPDX-License-Identifier: MIT
#include "convert_file.h"
#include "failing_byte_sink.h"
#include "temp_folder.h"

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace plexaroute;
using plexaroute::testing::FailingByteSink;
using plexaroute::testing::ReadFile;
using plexaroute::testing::TempFolder;

namespace {

// Each leaf element becomes one CRLF-ended line of the names on its path and its text, joined by
// commas. For example, <b>1</b> inside <a> gives "a,b,1"; kLines is the expected output for
// kDocument.
constexpr const char* kDocument = "<a><b>1</b><c>2</c></a>";
constexpr const char* kLines = "a,b,1\r\na,c,2\r\n";

// Returns the permission bits of the file at path. A failed stat leaves the zero-initialised
// struct in place, so a missing file reads as mode 0.
mode_t ModeOf(const std::string& path)
{
    struct stat status
    {
    };
    ::stat(path.c_str(), &status);
    // The mask keeps the permission, setuid, setgid and sticky bits and drops the file-type bits,
    // so results compare directly with literals such as 0640.
    return status.st_mode & 07777;
}

// Stops the conversion the first time it is asked, as a window closing mid-run would.
class CancelAtOnce : public ProgressObserver
{
public:
    // Returns false on the first progress report, so the conversion ends as Cancelled before it
    // finishes.
    bool update(std::uint64_t, std::uint64_t) override { return false; }
};

// The earlier output is 1000 bytes, longer than the new one. A write that only overwrote the start
// would leave trailing 'x's behind it, and the listing shows that no temporary file stays beside
// the output.
TEST(ConvertFile, ReplacesAnEarlierOutputWhole)
{
    TempFolder folder;
    const std::string output = folder.write("a.csv", std::string(1000, 'x'));
    ASSERT_TRUE(ConvertFile(folder.write("a.kml", kDocument), output, {}));
    EXPECT_EQ(ReadFile(output), kLines);
    EXPECT_EQ(folder.listing(), "a.csv a.kml");
}

// "<kml/>" has no leaf with text, so it yields no lines. The conversion still succeeds and creates
// the output file, with zero bytes.
TEST(ConvertFile, EmptyRootGivesAnEmptyFile)
{
    TempFolder folder;
    ASSERT_TRUE(ConvertFile(folder.write("a.kml", "<kml/>"), folder.file("a.csv"), {}));
    EXPECT_TRUE(std::filesystem::exists(folder.file("a.csv")));
    EXPECT_EQ(ReadFile(folder.file("a.csv")), "");
}

// One failing conversion. The default format means the first three rows test Flattened output, and
// the rows naming Table test the other writer.
struct FailedConversionCase
{
    const char* name;
    const char* document;
    ConversionStatus status;
    // Whether ConvertFile gets the CancelAtOnce observer or a null observer.
    bool cancel;
    OutputFormat format = OutputFormat::Flattened;
};

// Names the case in test listings instead of a byte dump.
void PrintTo(const FailedConversionCase& c, std::ostream* out)
{
    *out << c.name;
}

class FailedConversion : public ::testing::TestWithParam<FailedConversionCase>
{
};

// Whatever the failure, the output must still read "earlier" and the folder must hold only the two
// files. That means any partial or temporary output was discarded rather than committed.
TEST_P(FailedConversion, LeavesTheEarlierOutputAndNoTemporaryFile)
{
    TempFolder folder;
    const std::string input = folder.write("a.kml", std::string(GetParam().document));
    const std::string output = folder.write("a.csv", "earlier");
    CancelAtOnce cancel;
    ConversionOptions options;
    options.format = GetParam().format;
    const ConversionResult result = ConvertFile(input, output, options, GetParam().cancel ? &cancel : nullptr);
    EXPECT_EQ(result.status, GetParam().status);
    EXPECT_EQ(ReadFile(output), "earlier");
    EXPECT_EQ(folder.listing(), "a.csv a.kml");
}

// "MalformedLate" lacks its closing </a>, so the error comes only after lines were already
// produced. U+4E2D is a character the default options' encoding cannot hold, giving a WriteError
// rather than a ParseError. The last lambda names each case after its name field.
INSTANTIATE_TEST_SUITE_P(
    Table, FailedConversion,
    ::testing::Values(FailedConversionCase{"MalformedLate", "<a><b>1</b><c>2</c>", ConversionStatus::ParseError, false},
                      FailedConversionCase{"Unrepresentable", "<a>\u4E2D</a>", ConversionStatus::WriteError, false},
                      FailedConversionCase{"Cancelled", "<a>1</a>", ConversionStatus::Cancelled, true},
                      FailedConversionCase{"TableMalformedLate", "<a><Placemark/><c>2</c>",
                                           ConversionStatus::ParseError, false, OutputFormat::Table},
                      FailedConversionCase{"TableUnrepresentable", "<a><Placemark><name>\u4E2D</name></Placemark></a>",
                                           ConversionStatus::WriteError, false, OutputFormat::Table},
                      FailedConversionCase{"TableCancelled", "<a><Placemark/></a>", ConversionStatus::Cancelled, true,
                                           OutputFormat::Table}),
    [](const auto& info) { return std::string(info.param.name); });

// A processing instruction without data has no text at all: its line still goes through the
// encoder's copies (the sanitizer build checks them).
TEST(ConvertFile, InstructionWithoutData)
{
    // "<?bare?>" has target "bare" and no data, so its line holds the element path, the target and
    // an empty last field.
    TempFolder folder;
    ASSERT_TRUE(ConvertFile(folder.write("a.kml", "<a><?bare?></a>"), folder.file("a.csv"), {}));
    EXPECT_EQ(ReadFile(folder.file("a.csv")), "a,bare,\r\n");
}

// A missing file, a folder and a FIFO each fail as a ParseError with a reason and no line or
// column. The final listing shows that out.csv was never created.
TEST(ConvertFile, UnreadableInputTouchesNothing)
{
    TempFolder folder;
    ASSERT_EQ(::mkfifo(folder.file("fifo.kml").c_str(), 0600), 0);
    std::filesystem::create_directory(folder.file("dir.kml"));
    struct Case
    {
        const char* input;
        const char* reason;
    };
    for (const Case& c : {Case{"missing.kml", "No such file or directory"}, Case{"dir.kml", "Is a directory"},
                          Case{"fifo.kml", "Not a regular file"}}) {
        const ConversionResult result = ConvertFile(folder.file(c.input), folder.file("out.csv"), {});
        EXPECT_EQ(result.status, ConversionStatus::ParseError) << c.input;
        EXPECT_EQ(result.description, c.reason);
        EXPECT_EQ(result.line, 0);
        EXPECT_EQ(result.column, 0);
    }
    EXPECT_EQ(folder.listing(), "dir.kml fifo.kml");
}

// A write failure reports "Cannot write <path>: " followed by the system's reason, for a folder
// that does not exist and for a folder standing where the file should go.
TEST(ConvertFile, UnwritableTargetsFailWithTheSystemsReason)
{
    TempFolder folder;
    const std::string input = folder.write("a.kml", kDocument);
    std::filesystem::create_directory(folder.file("taken.csv"));
    const ConversionResult missingFolder = ConvertFile(input, folder.file("gone/a.csv"), {});
    EXPECT_EQ(missingFolder.status, ConversionStatus::WriteError);
    EXPECT_EQ(missingFolder.description, "Cannot write " + folder.file("gone/a.csv") + ": No such file or directory");
    const ConversionResult folderInTheWay = ConvertFile(input, folder.file("taken.csv"), {});
    EXPECT_EQ(folderInTheWay.description, "Cannot write " + folder.file("taken.csv") + ": Is a directory");
}

// A file the system refuses to grow (here past the process's file size limit, as a full disk would)
// fails the conversion with the system's reason and leaves the earlier output, whether the output
// is written on a thread of its own (a conversion with a core to spare) or by the conversion itself.
TEST(ConvertFile, OutputTheSystemRefusesToWriteFailsWithItsReason)
{
    // 20,000 elements give lines of "a,b,value\r\n", 11 bytes each, about 220,000 bytes in all.
    // That is far past the 64 KiB limit set below, so every run must hit it.
    TempFolder folder;
    std::string document = "<a>";
    for (int i = 0; i < 20'000; ++i) {
        document.append("<b>value</b>");
    }
    const std::string input = folder.write("a.kml", document.append("</a>"));
    const std::string output = folder.write("a.csv", "earlier");
    struct rlimit before
    {
    };
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    // By default a process that grows a file past RLIMIT_FSIZE is killed by SIGXFSZ. With the
    // signal ignored, the write fails with EFBIG ("File too large") instead.
    const auto formerAction = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit drops to 64 KiB. Keeping the hard limit lets the unprivileged process
    // raise the soft limit back afterwards.
    const struct rlimit limited = {64 * 1024, before.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    for (const unsigned threads : {1u, 2u}) {
        ConversionOptions options;
        options.threads = threads;
        const ConversionResult result = ConvertFile(input, output, options);
        EXPECT_EQ(result.status, ConversionStatus::WriteError) << threads;
        EXPECT_EQ(result.description, "Cannot write " + output + ": File too large") << threads;
    }
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, formerAction);
    EXPECT_EQ(ReadFile(output), "earlier");
    EXPECT_EQ(folder.listing(), "a.csv a.kml");
}

// The target is replaced with new contents, yet its mode 0640 must carry over to the result.
TEST(ConvertFile, KeepsTheTargetsPermissions)
{
    TempFolder folder;
    const std::string output = folder.write("a.csv", "earlier");
    ::chmod(output.c_str(), 0640);
    ASSERT_TRUE(ConvertFile(folder.write("a.kml", kDocument), output, {}));
    EXPECT_EQ(ModeOf(output), 0640u);
}

// With umask 022 the group and other write bits are cleared, so a fresh output is expected as
// 0644. The former mask is put back right after the call.
TEST(ConvertFile, NewFileFollowsTheUmask)
{
    TempFolder folder;
    const mode_t mask = ::umask(022);
    ASSERT_TRUE(ConvertFile(folder.write("a.kml", kDocument), folder.file("a.csv"), {}));
    ::umask(mask);
    EXPECT_EQ(ModeOf(folder.file("a.csv")), 0644u);
}

// The link must remain a link, and the file it points to receives the new lines.
TEST(ConvertFile, WritesThroughASymbolicLink)
{
    TempFolder folder;
    std::filesystem::create_directory(folder.file("real"));
    const std::string real = folder.write("real/a.csv", "earlier");
    std::filesystem::create_symlink("real/a.csv", folder.file("a.csv"));
    ASSERT_TRUE(ConvertFile(folder.write("a.kml", kDocument), folder.file("a.csv"), {}));
    EXPECT_TRUE(std::filesystem::is_symlink(folder.file("a.csv")));
    EXPECT_EQ(ReadFile(real), kLines);
}

// Any name a file may have can be a target, though the temporary file beside it adds to its name:
// that name is cut short, never in the middle of a character.
TEST(ConvertFile, TargetsWithTheLongestNames)
{
    // The plain name is 251 + 4 = 255 bytes. The CJK name is 83 × 3 + 4 = 253 bytes, and the "x"
    // variant is 254. The one-byte shift moves where a shortened temporary name would fall
    // relative to the three-byte character boundaries.
    TempFolder folder;
    const std::string input = folder.write("a.kml", kDocument);
    std::string cjk;
    for (int i = 0; i < 83; ++i) {
        cjk += "\xe5\x9c\xb0"; // 地
    }
    for (const std::string& name : {std::string(251, 'n') + ".csv", cjk + ".csv", "x" + cjk + ".csv"}) {
        SCOPED_TRACE(name.size());
        ASSERT_LE(name.size(), 255u);
        // UTF-8 output is chosen so the CJK names themselves are the subject of the test.
        const ConversionResult result = ConvertFile(input, folder.file(name), {",", OutputEncoding::Utf8});
        EXPECT_TRUE(result) << result.description;
        EXPECT_EQ(ReadFile(folder.file(name)), kLines);
        std::filesystem::remove(folder.file(name));
    }
    // After each output is removed, only the input remains, so no temporary file was left for any
    // of the names.
    EXPECT_EQ(folder.listing(), "a.kml");
}

// 100,000 elements produce over a megabyte of lines, so the sink fails in the middle of the run.
// The failure must come back as a WriteError carrying the sink's reason, and the sink must never
// be committed.
TEST(ConvertStream, FailingSinkGivesAWriteErrorAndNoCommit)
{
    TempFolder folder;
    std::string document = "<a>";
    for (int i = 0; i < 100000; ++i) {
        document += "<b>value</b>";
    }
    document += "</a>";
    const int input = ::open(folder.write("a.kml", document).c_str(), O_RDONLY);
    FailingByteSink sink(4096);
    const ConversionResult result = ConvertStream(input, sink, {});
    ::close(input);
    EXPECT_EQ(result.status, ConversionStatus::WriteError);
    EXPECT_EQ(result.description, "No space left on device");
    EXPECT_FALSE(sink.committed());
}

// A name over libxml2's default limit makes the reader read the document a second time: standard
// input from a pipe, given a byte at a time, is read again from the copy kept of it.
TEST(ConvertStream, PipeIsReadAgainForTheSecondReading)
{
    const std::string name(60000, 'n');
    // The byte-order mark is dropped. The CRLF inside <b> reaches the field as "\n" by XML
    // line-end normalisation, while each output line still ends in CRLF.
    const std::string document = "\xEF\xBB\xBF<a>\r\n<b>1\r\n2</b><" + name + "/></a>";
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    // One byte per write makes the reader see many short reads from the pipe, which cannot be
    // rewound for the second reading.
    std::thread writer([&] {
        for (const char c : document) {
            ASSERT_EQ(::write(ends[1], &c, 1), 1);
        }
        ::close(ends[1]);
    });
    // 1 << 20 is 1 MiB, ample room for the roughly 60 KB of output here.
    FailingByteSink sink(1 << 20);
    const ConversionResult result = ConvertStream(ends[0], sink, {});
    writer.join();
    ::close(ends[0]);
    ASSERT_TRUE(result) << result.description;
    EXPECT_EQ(sink.written(), "a,b,1\n2\r\na," + name + ",\r\n");
}

TEST(WriteTextFile, WritesExactlyTheText)
{
    TempFolder folder;
    const std::string path = folder.write("t.csv", "a much longer earlier content");
    // The UTF-8 "ü" in the source comes out as the single byte 0xFC, its Latin-1 code.
    ASSERT_TRUE(WriteTextFile("Zürich\r\n", path));
    EXPECT_EQ(ReadFile(path), "Z\xFCrich\r\n");
    // The file is cut to the new length each time: the longer earlier content leaves nothing
    // behind, and empty text gives an empty file.
    ASSERT_TRUE(WriteTextFile("", path));
    EXPECT_EQ(ReadFile(path), "");
}

} // namespace
