// SPDX-License-Identifier: MIT
// Hostile and broken inputs given to kml2csv: each is refused with the parse-error message or
// converted, in small memory, without reading anything but the input and without hanging.
#include "child_program.h"
#include "temp_folder.h"

#include <arpa/inet.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace plexaroute::testing;

namespace {

std::string Repeat(std::string_view text, std::size_t times)
{
    std::string result;
    result.reserve(text.size() * times);
    for (std::size_t i = 0; i < times; ++i) {
        result.append(text);
    }
    return result;
}

// Ten entities, each ten references to the one before: 10^9 "lol" when expanded.
std::string BillionLaughs()
{
    std::string document = "<!DOCTYPE z [<!ENTITY l0 'lol'>";
    for (int i = 1; i < 10; ++i) {
        document += "<!ENTITY l" + std::to_string(i) + " '" + Repeat("&l" + std::to_string(i - 1) + ";", 10) + "'>";
    }
    return document + "]><z>&l9;</z>";
}

// One entity of 100 KB referenced 100,000 times: 10 GB from a file of 400 KB, no nesting at all.
std::string QuadraticBlowUp()
{
    return "<!DOCTYPE z [<!ENTITY a '" + std::string(100000, 'x') + "'>]><z>" + Repeat("&a;", 100000) + "</z>";
}

// One entity of 10 KB referenced in 20,000 attribute values, spread over as many elements or all
// on one: 200 MB from a file of under 300 KB.
std::string BlowUpInAttributes(bool oneElement)
{
    std::string attributes;
    for (int i = 0; i < 20000; ++i) {
        attributes += oneElement ? " a" + std::to_string(i) + "='&a;'" : "<b a='&a;'/>";
    }
    return "<!DOCTYPE z [<!ENTITY a '" + std::string(10000, 'x') + "'>]><z>" +
           (oneElement ? "<b" + attributes + "/>" : attributes) + "</z>";
}

// A default value of 10 KB that the document type gives each of 20,000 elements.
std::string BlowUpInDefaultAttributes()
{
    return "<!DOCTYPE z [<!ATTLIST b a CDATA '" + std::string(10000, 'x') + "'>]><z>" + Repeat("<b/>", 20000) + "</z>";
}

std::string Nested(std::size_t depth)
{
    return Repeat("<e>", depth) + Repeat("</e>", depth);
}

// libxml2's reasons end with a line end, which standard error does not double.
std::string ParseFailure(std::string_view reason, long line, long position)
{
    if (reason.ends_with('\n')) {
        reason.remove_suffix(1);
    }
    return std::string("error:") + std::string(reason) + "\nLine:" + std::to_string(line) +
           "\nposition:" + std::to_string(position) + "\n";
}

enum class InputKind
{
    File,
    Fifo,
    Device
};

struct HostileCase
{
    const char* name;
    InputKind kind;
    std::string content; // of the input file, or the device's path
    std::string delimiter;
    std::string expectedError;  // after "Error reading <input>\n"; empty when the input converts
    std::string expectedOutput; // when it converts
    long rssLimitMb = 32;
    bool slowUnderSanitizers = false; // half a minute there: it runs in the plain build only
};

void PrintTo(const HostileCase& c, std::ostream* os)
{
    *os << c.name;
}

// A fresh input for one case; the folder also holds the files its DTD points at.
std::string MakeInput(const TempFolder& folder, const HostileCase& c)
{
    folder.write("secret.dtd", "<!ENTITY secret 'SECRET'>");
    ::mkfifo(folder.file("fifo").c_str(), 0600);
    switch (c.kind) {
    case InputKind::Fifo:
        return folder.file("fifo");
    case InputKind::Device:
        return c.content;
    default:
        return folder.write("input.kml", c.content);
    }
}

class HostileFiles : public ::testing::TestWithParam<HostileCase>
{
};

TEST_P(HostileFiles, AreRefusedOrConvertedInSmallMemory)
{
    const HostileCase& c = GetParam();
    if (c.slowUnderSanitizers && kUnderAddressSanitizer) {
        GTEST_SKIP() << "runs in the plain build";
    }
    TempFolder folder;
    TempFolder outputs;
    const std::string input = MakeInput(folder, c);
    const ProgramRun run = RunMeasuringMemory({KML2CSV_PATH, "-o", outputs.path(), "-d", c.delimiter, input});
    ASSERT_FALSE(run.hung);
    if (c.expectedError.empty()) {
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(outputs.listing(), "input.csv");
        EXPECT_EQ(ReadFile(outputs.file("input.csv")), c.expectedOutput);
    } else {
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, "Error reading " + input + "\n" + c.expectedError);
        EXPECT_EQ(outputs.listing(), "") << "no output, not even a temporary file";
    }
    if (!kUnderAddressSanitizer) {
        EXPECT_LT(run.maxRssKb, c.rssLimitMb * 1024);
        RecordProperty("peakMemoryKiB", std::to_string(run.maxRssKb));
    }
}

const std::string kLongDelimiter(1000, 'D');

INSTANTIATE_TEST_SUITE_P(
    Table, HostileFiles,
    ::testing::Values(
        HostileCase{"BillionLaughs", InputKind::File, BillionLaughs(), ",",
                    ParseFailure("Detected an entity reference loop\n", 1, 5), ""},
        HostileCase{"QuadraticBlowUp", InputKind::File, QuadraticBlowUp(), ",",
                    ParseFailure("Entity expansion exceeds five times the size of the document\n", 1, 100078), ""},
        HostileCase{"BlowUpInAttributesOfManyElements", InputKind::File, BlowUpInAttributes(false), ",",
                    ParseFailure("Entity expansion exceeds five times the size of the document\n", 1, 11350), ""},
        HostileCase{"BlowUpInAttributesOfOneElement", InputKind::File, BlowUpInAttributes(true), ",",
                    ParseFailure("Entity expansion exceeds five times the size of the document\n", 1, 11134), ""},
        HostileCase{"BlowUpInDefaultAttributes", InputKind::File, BlowUpInDefaultAttributes(), ",",
                    ParseFailure("Entity expansion exceeds five times the size of the document\n", 1, 10484), ""},
        HostileCase{"SystemEntityNamingALocalFile", InputKind::File,
                    "<!DOCTYPE z [<!ENTITY x SYSTEM 'file:///etc/passwd'>]><z>&x;</z>", ",",
                    ParseFailure("External entity 'x' is not loaded\n", 1, 61), ""},
        // An entity the unread DTD may declare is a validity error, passed over: nothing of it is shown.
        HostileCase{"ExternalDtdIsNotRead", InputKind::File, "<!DOCTYPE z SYSTEM 'secret.dtd'><z>&secret;<b>v</b></z>",
                    ",", "", "z,b,v\r\n"},
        // Opening a FIFO without a writer blocks: reading this DTD would hang.
        HostileCase{"ExternalDtdNamingAFifoIsNotOpened", InputKind::File, "<!DOCTYPE z SYSTEM 'fifo'><z>v</z>", ",", "",
                    "z,v\r\n"},
        HostileCase{"ExternalParameterEntityIsNotRead", InputKind::File,
                    "<!DOCTYPE z [<!ENTITY % p SYSTEM 'secret.dtd'> %p;]><z>&secret;<b>v</b></z>", ",", "",
                    "z,b,v\r\n"},
        // Read through libxml2, since our own scanner gives runs of this length back.
        HostileCase{"SixtyFourMegabytesOfBlanks", InputKind::File, "<a>" + std::string(64 << 20, ' ') + "<b>v</b></a>",
                    ",", "", "a,b,v\r\n"},
        HostileCase{"MillionLevelsDeep", InputKind::File, Nested(1000000), ",", "", Repeat("e,", 1000000) + "\r\n",
                    128},
        HostileCase{"TenMillionSiblings", InputKind::File, "<a>" + Repeat("<b/>", 10000000) + "</a>", ",", "",
                    Repeat("a,b,\r\n", 10000000), 32, true},
        HostileCase{"Empty", InputKind::File, "", ",", ParseFailure("Document is empty\n", 1, 1), ""},
        HostileCase{"Binary", InputKind::File, std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xd8", 19), ",",
                    ParseFailure("Start tag expected, '<' not found\n", 1, 1), ""},
        HostileCase{"Truncated", InputKind::File, "<kml><Document><name>Tr", ",",
                    ParseFailure("Premature end of data in tag name line 1\n", 1, 24), ""},
        HostileCase{"InvalidUtf8", InputKind::File, "<a>\xc3\x28</a>", ",",
                    ParseFailure("Input is not proper UTF-8, indicate encoding !\nBytes: 0xC3 0x28 0x3C 0x2F\n", 1, 4),
                    ""},
        HostileCase{"NulByte", InputKind::File, std::string("<a>x\0y</a>", 10), ",",
                    ParseFailure("Char 0x0 out of allowed range\n", 1, 5), ""},
        HostileCase{"UnknownEncodingName", InputKind::File, "<?xml version='1.0' encoding='no-such-encoding'?><a>v</a>",
                    ",", ParseFailure("Unsupported encoding no-such-encoding\n", 1, 48), ""},
        // The converter halts without an error of the parser's own; nothing may be printed but the message.
        HostileCase{"BytesNotInTheDeclaredEncoding", InputKind::File,
                    "<?xml version='1.0' encoding='SHIFT_JIS'?><a>\x81</a>", ",",
                    ParseFailure("Input conversion failed: the bytes do not match the declared encoding\n", 1, 46), ""},
        HostileCase{"Fifo", InputKind::Fifo, "", ",", ParseFailure("Not a regular file", 0, 0), ""},
        HostileCase{"Device", InputKind::Device, "/dev/zero", ",", ParseFailure("Not a regular file", 0, 0), ""},
        HostileCase{"NamesContainingTheDelimiter", InputKind::File, "<k:a><k:b>1</k:b><k:c/><k:d>2</k:d></k:a>", ":",
                    "", "k:a:k:b:1\r\nk:a:k:c:\r\nk:a:k:d:2\r\n"},
        HostileCase{"DelimiterOfAThousandCharacters", InputKind::File, "<a><b>v</b></a>", kLongDelimiter, "",
                    "a" + kLongDelimiter + "b" + kLongDelimiter + "v\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// A local server that accepts nothing: any connection attempt stays queued and can be seen.
class ListeningSocket
{
public:
    ListeningSocket() : m_socket(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), size);
        ::listen(m_socket, 8);
        ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &size);
        m_port = ntohs(address.sin_port);
    }
    ~ListeningSocket() { ::close(m_socket); }
    ListeningSocket(const ListeningSocket&) = delete;
    ListeningSocket& operator=(const ListeningSocket&) = delete;

    std::string url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/x.dtd"; }
    bool wasContacted() const
    {
        const int connection = ::accept(m_socket, nullptr, nullptr);
        if (connection >= 0) {
            ::close(connection);
        }
        return connection >= 0;
    }

private:
    int m_socket;
    int m_port = 0;
};

TEST(HostileUrls, AreNeverFetched)
{
    ListeningSocket server;
    const std::string documents[] = {"<!DOCTYPE z [<!ENTITY x SYSTEM '" + server.url() + "'>]><z>&x;</z>",
                                     "<!DOCTYPE z SYSTEM '" + server.url() + "'><z>v</z>",
                                     "<!DOCTYPE z [<!ENTITY % p SYSTEM '" + server.url() + "'> %p;]><z>v</z>"};
    TempFolder folder;
    for (const std::string& document : documents) {
        const ProgramRun run = RunProgram({KML2CSV_PATH, folder.write("input.kml", document)});
        EXPECT_FALSE(run.hung);
        EXPECT_EQ(run.err.find(server.url()), std::string::npos) << run.err;
        EXPECT_FALSE(server.wasContacted()) << document;
    }
}

} // namespace
