// SPDX-License-Identifier: MIT
// KMZ input: archives made here with libzip, then damaged byte by byte where a fault needs it.
#include "archive_links.h"
#include "convert_file.h"
#include "csv_reader.h"
#include "failing_byte_sink.h"
#include "kmz_source.h"
#include "temp_folder.h"

#include <algorithm>
#include <cstdint>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <tuple>
#include <unistd.h>
#include <utility>
#include <vector>
#include <zip.h>

using namespace plexaroute;
using plexaroute::testing::FailingByteSink;
using plexaroute::testing::ReadCsv;
using plexaroute::testing::ReadFile;
using plexaroute::testing::TempFolder;

namespace {

constexpr std::string_view kDocument = "<kml><Document><name>Trip</name><Placemark><name>A</name>"
                                       "<description><![CDATA[<b>x</b>]]></description></Placemark></Document></kml>";
constexpr std::string_view kLines = "kml,Document,name,Trip\r\nkml,Document,Placemark,name,A\r\n"
                                    "kml,Document,Placemark,description,#cdata-section,<b>x</b>\r\n";

const std::string kDamaged = "The archive's KML document is damaged: ";

struct Entry
{
    std::string name;
    std::string content;
    bool deflated = true;
    bool bzip2 = false; // instead of deflated
};

// A ZIP archive holding `entries` in this order, made with libzip in memory.
std::string MakeZip(const std::vector<Entry>& entries)
{
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, nullptr);
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, nullptr);
    zip_source_keep(buffer);
    for (const Entry& entry : entries) {
        zip_source_t* content = zip_source_buffer(archive, entry.content.data(), entry.content.size(), 0);
        const zip_int64_t index = zip_file_add(archive, entry.name.c_str(), content, ZIP_FL_ENC_UTF_8);
        const zip_int32_t method = entry.bzip2 ? ZIP_CM_BZIP2 : entry.deflated ? ZIP_CM_DEFLATE : ZIP_CM_STORE;
        EXPECT_EQ(zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), method, 0), 0);
    }
    EXPECT_EQ(zip_close(archive), 0);
    zip_stat_t status;
    zip_source_stat(buffer, &status);
    std::string bytes(status.size, '\0');
    zip_source_open(buffer);
    zip_source_read(buffer, bytes.data(), bytes.size());
    zip_source_close(buffer);
    zip_source_free(buffer);
    return bytes;
}

// Writes `value` little-endian over `width` bytes at `offset`.
void Poke(std::string& bytes, std::size_t offset, std::uint32_t value, int width)
{
    for (int i = 0; i < width; ++i) {
        bytes[offset + static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

// Changes a field of the only entry in both its local header and the central directory, as a tool
// that wrote it so would: `local` and `central` are the field's offsets in each header.
void PokeEntry(std::string& zip, std::size_t local, std::size_t central, std::uint32_t value, int width)
{
    Poke(zip, local, value, width);
    Poke(zip, zip.find(std::string("PK\x01\x02", 4)) + central, value, width);
}

std::uint32_t Peek(const std::string& bytes, std::size_t offset, int width)
{
    std::uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i) {
        value = value << 8 | static_cast<unsigned char>(bytes[offset + static_cast<std::size_t>(i)]);
    }
    return value;
}

// `zip` (libzip's own, without comments) rewritten as Info-ZIP's zip writes into a pipe: every entry
// flagged as followed by a data descriptor, which holds its checksum and sizes; the local header
// leaves the checksum and the compressed size zero, and keeps the size of the content.
std::string Streamed(const std::string& zip)
{
    const std::size_t end = zip.size() - 22;
    std::size_t central = Peek(zip, end + 16, 4);
    std::string entries;
    std::string directory;
    while (central < end) {
        const std::size_t nameLength = Peek(zip, central + 28, 2);
        const std::size_t headerLength = 46 + nameLength + Peek(zip, central + 30, 2) + Peek(zip, central + 32, 2);
        std::string header = zip.substr(central, headerLength);
        const std::size_t local = Peek(header, 42, 4);
        const std::size_t localLength = 30 + Peek(zip, local + 26, 2) + Peek(zip, local + 28, 2);
        std::string localHeader = zip.substr(local, localLength);
        Poke(localHeader, 6, Peek(localHeader, 6, 2) | 8, 2);
        Poke(localHeader, 14, 0, 4);
        Poke(localHeader, 18, 0, 4);
        Poke(header, 8, Peek(header, 8, 2) | 8, 2);
        Poke(header, 42, static_cast<std::uint32_t>(entries.size()), 4);
        entries += localHeader + zip.substr(local + localLength, Peek(header, 20, 4)) + std::string("PK\x07\x08", 4) +
                   header.substr(16, 12);
        directory += header;
        central += headerLength;
    }
    std::string endRecord = zip.substr(end);
    Poke(endRecord, 16, static_cast<std::uint32_t>(entries.size()), 4);
    return entries + directory + endRecord;
}

std::string OneEntry(bool deflated)
{
    return MakeZip({{"doc.kml", std::string(kDocument), deflated}});
}

std::string WithMethod(std::uint16_t method)
{
    std::string zip = OneEntry(false);
    PokeEntry(zip, 8, 10, method, 2);
    return zip;
}

std::string WithDeclaredSize(std::int64_t change)
{
    std::string zip = OneEntry(true);
    PokeEntry(zip, 22, 24, static_cast<std::uint32_t>(static_cast<std::int64_t>(kDocument.size()) + change), 4);
    return zip;
}

std::string WithFlippedByte()
{
    std::string zip = OneEntry(false);
    const std::size_t data = 30 + std::string_view("doc.kml").size();
    zip[data + kDocument.find("Trip")] ^= 0x20; // still well-formed XML: only the checksum tells
    return zip;
}

// The deflated document's data begins after its local header and name.
constexpr std::size_t kDeflatedData = 30 + std::string_view("doc.kml").size();

std::string WithDeflateDataInvalid()
{
    std::string zip = OneEntry(true);
    zip[kDeflatedData] = '\xFF'; // the last block, of the reserved type
    return zip;
}

std::string WithDeflateDataCutShort()
{
    std::string zip = OneEntry(true);
    PokeEntry(zip, 18, 20, Peek(zip, 18, 4) / 2, 4);
    return zip;
}

std::string WithChecksumChanged(bool deflated)
{
    std::string zip = OneEntry(deflated);
    PokeEntry(zip, 14, 16, Peek(zip, 14, 4) ^ 1, 4);
    return zip;
}

std::string MarkedEncrypted()
{
    std::string zip = OneEntry(false);
    PokeEntry(zip, 6, 8, 1, 2);
    return zip;
}

std::string ConvertedFile(const TempFolder& folder, const std::string& name, const std::string& content,
                          ConversionResult& result)
{
    const std::string input = folder.write(name, content);
    const std::string output = folder.file("out.csv");
    result = ConvertFile(input, output, {",", OutputEncoding::Utf8});
    return ReadFile(output);
}

// Which entry is the document.
struct ChoiceCase
{
    const char* name;
    std::vector<Entry> entries;
};

class KmzEntryChoice : public ::testing::TestWithParam<ChoiceCase>
{
};

TEST_P(KmzEntryChoice, ConvertsTheChosenDocument)
{
    TempFolder folder;
    ConversionResult result;
    EXPECT_EQ(ConvertedFile(folder, "trip.kmz", MakeZip(GetParam().entries), result), kLines);
    EXPECT_TRUE(result) << result.description;
}

const std::string kOther = "<other><x>1</x></other>";

INSTANTIATE_TEST_SUITE_P(
    Table, KmzEntryChoice,
    ::testing::Values(
        ChoiceCase{"DocumentAndAnImage",
                   {{"images/icon.png", "\x89PNG\r\n\x1a\n"}, {"doc.kml", std::string(kDocument)}}},
        ChoiceCase{"Stored", {{"doc.kml", std::string(kDocument), false}}},
        ChoiceCase{"Bzip2", {{"doc.kml", std::string(kDocument), false, true}}},
        ChoiceCase{"OnlyInAFolder", {{"files/trip.kml", std::string(kDocument)}}},
        ChoiceCase{"RootBeforeFolderWhateverTheOrder",
                   {{"a/first.kml", kOther}, {"TRIP.KML", std::string(kDocument)}, {"second.kml", kOther}}},
        ChoiceCase{"FirstOfTwoInTheRoot", {{"one.kml", std::string(kDocument)}, {"two.kml", kOther}}},
        ChoiceCase{"BackslashSeparatesFolders", {{"a\\first.kml", kOther}, {"doc.kml", std::string(kDocument)}}},
        ChoiceCase{"FirstInAFolderWhenTheRootHasNone",
                   {{"b/doc.kml", std::string(kDocument)}, {"a/other.kml", kOther}}},
        ChoiceCase{"FolderNamedLikeADocumentIsSkipped", {{"folder.kml/", ""}, {"x/doc.kml", std::string(kDocument)}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Kmz, OutputIsThatOfTheSameKml)
{
    TempFolder folder;
    std::string document = "<?xml version='1.0' encoding='ISO-8859-1'?>\r\n<kml>";
    for (int i = 0; i < 20000; ++i) {
        document += "<P id='" + std::to_string(i) + "'><n>Z\xfcrich\r\n" + std::to_string(i) +
                    "</n><![CDATA[a\r\nb]]><!--c--></P>";
    }
    document += "</kml>";
    const std::string kml = folder.write("plain.kml", document);
    const std::string kmz = folder.write("packed.kmz", MakeZip({{"doc.kml", document}}));
    ASSERT_TRUE(ConvertFile(kml, folder.file("plain.csv"), {}));
    ASSERT_TRUE(ConvertFile(kmz, folder.file("packed.csv"), {}));
    EXPECT_EQ(ReadFile(folder.file("packed.csv")), ReadFile(folder.file("plain.csv")));
    EXPECT_GT(ReadFile(folder.file("plain.csv")).size(), 1000000u);
}

// The rows of the table at `path`, each as "folder: name".
std::vector<std::string> FolderAndName(const std::string& path)
{
    const auto table = ReadCsv(ReadFile(path), ",");
    std::vector<std::string> rows;
    for (std::size_t r = 1; r < table.rows.size(); ++r) {
        rows.push_back(table.rows[r][0] + ": " + table.rows[r][1]);
    }
    return rows;
}

std::string LinkTo(const std::string& name, const std::string& href, const char* element = "Link")
{
    return "<NetworkLink>" + (name.empty() ? "" : "<name>" + name + "</name>") + "<" + element + "><href>" + href +
           "</href></" + element + "></NetworkLink>";
}

// A document linking to two entries in a folder, one of which links back to it and to the other:
// each is read once, where its link stands, inside the link's folder; the flattened lines show the
// document as written.
TEST(Kmz, TableReadsLinkedDocumentsOfTheArchiveWhereTheyAreLinked)
{
    TempFolder folder;
    const std::string kmz = folder.write(
        "linked.kmz",
        MakeZip(
            {{"doc.kml", "<kml><Document><name>Main</name><Placemark><name>first</name></Placemark>" +
                             LinkTo("Layer A", "layers/a%20one.kml") + "<Placemark><name>between</name></Placemark>" +
                             LinkTo("Layer B", "./layers/b.kml", "Url") + LinkTo("web", "http://example.org/a.kml") +
                             LinkTo("outside", "../linked.kml") + LinkTo("", "missing.kml") +
                             "<Placemark><name>last</name></Placemark></Document></kml>"},
             {"layers/a one.kml", "<kml><Document><name>A</name><Folder><name>F</name><Placemark><name>a1</name>"
                                  "</Placemark></Folder></Document></kml>"},
             {"layers/b.kml", "<kml><Document><Placemark><name>b1</name></Placemark>" + LinkTo("", "../doc.kml") +
                                  LinkTo("", "a%20one.kml") + "</Document></kml>"}}));
    const ConversionResult result =
        ConvertFile(kmz, folder.file("table.csv"), {",", OutputEncoding::Utf8, OutputFormat::Table});
    ASSERT_TRUE(result) << result.description;
    EXPECT_EQ(result.notices, std::vector<std::string>{"The linked document \"missing.kml\" could not be read: the "
                                                       "archive holds no such entry."});
    EXPECT_EQ(FolderAndName(folder.file("table.csv")),
              (std::vector<std::string>{"Main: first", "Main / Layer A / A / F: a1", "Main: between",
                                        "Main / Layer B: b1", "Main: last"}));

    ASSERT_TRUE(ConvertFile(kmz, folder.file("lines.csv"), {}));
    EXPECT_EQ(ReadFile(folder.file("lines.csv")).find("a1"), std::string::npos);
}

// A linked document that breaks off leaves no element of its own open: the linking document's rows
// keep their folders, and its notice is one line.
TEST(Kmz, LinkedDocumentThatBreaksOffLeavesTheRestInPlace)
{
    TempFolder folder;
    const std::string kmz = folder.write(
        "broken.kmz",
        MakeZip({{"doc.kml", "<kml><Document><name>Main</name><Placemark><name>first</name></Placemark>" +
                                 LinkTo("L", "bad.kml") + "<Placemark><name>last</name></Placemark></Document></kml>"},
                 {"bad.kml", "<kml><Folder><name>X</name><Placemark><name>p</name>"}}));
    const ConversionResult result =
        ConvertFile(kmz, folder.file("table.csv"), {",", OutputEncoding::Utf8, OutputFormat::Table});
    ASSERT_TRUE(result) << result.description;
    ASSERT_EQ(result.notices.size(), 1u);
    EXPECT_TRUE(result.notices[0].starts_with("The linked document \"bad.kml\" could not be read: "));
    EXPECT_EQ(result.notices[0].find('\n'), std::string::npos) << result.notices[0];
    EXPECT_EQ(FolderAndName(folder.file("table.csv")),
              (std::vector<std::string>{"Main: first", "Main / L / X: p", "Main: last"}));
}

ConversionResult ConvertToTable(const TempFolder& folder, const std::vector<Entry>& entries)
{
    return ConvertFile(folder.write("linked.kmz", MakeZip(entries)), folder.file("table.csv"),
                       {",", OutputEncoding::Utf8, OutputFormat::Table});
}

// Thousands of links, each to an entry of its own, are all read where they stand, from one second
// opening of the archive (each link once opened the archive afresh and read its whole directory
// again: 3,000 links took 20 s).
TEST(Kmz, ThousandsOfLinksAreEachReadWhereTheyStand)
{
    constexpr int kLinks = 3000;
    std::vector<Entry> entries(1);
    std::string document = "<kml><Document>";
    std::vector<std::string> expected;
    for (int i = 0; i < kLinks; ++i) {
        const std::string n = std::to_string(i);
        document += LinkTo("L" + n, "layers/" + n + ".kml");
        entries.push_back({"layers/" + n + ".kml", "<kml><Placemark><name>p" + n + "</name></Placemark></kml>"});
        expected.push_back("L" + n + ": p" + n);
    }
    entries[0] = {"doc.kml", document + "</Document></kml>"};
    TempFolder folder;
    const ConversionResult result = ConvertToTable(folder, entries);
    ASSERT_TRUE(result) << result.description;
    EXPECT_EQ(result.notices, std::vector<std::string>{});
    EXPECT_EQ(FolderAndName(folder.file("table.csv")), expected);
}

// Each linked document is read inside the one that links to it, with a reader of its own, so a
// chain of links is followed to a bounded depth; the link past it is told, and nothing beyond it is
// read (a chain of 3,000 took 3.4 GB).
TEST(Kmz, ChainOfLinksIsFollowedToABoundedDepth)
{
    constexpr std::size_t kDepth = ArchiveLinks::kMaxLinkDepth;
    const auto chained = [](std::size_t i) { return std::string("c").append(std::to_string(i)).append(".kml"); };
    std::vector<Entry> entries = {{"doc.kml", "<kml><Document>" + LinkTo("", chained(0)) + "</Document></kml>"}};
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < kDepth + 10; ++i) {
        const std::string n = std::to_string(i);
        entries.push_back({chained(i), "<kml><Document><Placemark><name>p" + n + "</name></Placemark>" +
                                           LinkTo("", chained(i + 1)) + "</Document></kml>"});
        if (i < kDepth) {
            expected.push_back(": p" + n);
        }
    }
    TempFolder folder;
    const ConversionResult result = ConvertToTable(folder, entries);
    ASSERT_TRUE(result) << result.description;
    EXPECT_EQ(result.notices,
              std::vector<std::string>{"The linked document \"c" + std::to_string(kDepth) +
                                       ".kml\" could not be read: it lies more than " + std::to_string(kDepth) +
                                       " links away from the archive's document."});
    EXPECT_EQ(FolderAndName(folder.file("table.csv")), expected);
}

// Deflated entries are inflated from the raw data libzip gives with ZIP_FL_COMPRESSED: the bytes
// after the local header (whatever its sizes say: a streamed entry leaves them zero), as many as the
// central directory declares.
TEST(Libzip, CompressedFlagGivesTheEntrysDataAsTheDirectoryBoundsIt)
{
    const std::string plain = OneEntry(true);
    const std::string deflated = plain.substr(kDeflatedData, Peek(plain, 18, 4));
    for (const std::string& zip : {plain, Streamed(plain)}) {
        TempFolder folder;
        const int descriptor = ::open(folder.write("a.zip", zip).c_str(), O_RDONLY | O_CLOEXEC);
        zip_t* archive = zip_fdopen(descriptor, ZIP_RDONLY, nullptr);
        ASSERT_NE(archive, nullptr);
        zip_file_t* file = zip_fopen_index(archive, 0, ZIP_FL_COMPRESSED);
        ASSERT_NE(file, nullptr);
        std::string read(deflated.size() + 100, '\0');
        read.resize(static_cast<std::size_t>(zip_fread(file, read.data(), read.size())));
        EXPECT_EQ(read, deflated);
        zip_fclose(file);
        zip_discard(archive);
    }
}

// Reads the entries of `archive` with `flags`, a piece of each in turn when `inTurn`, else one after
// another.
std::vector<std::string> ReadEntries(zip_t* archive, std::size_t count, zip_flags_t flags, bool inTurn)
{
    std::vector<zip_file_t*> files;
    std::vector<std::string> read(count);
    for (std::size_t e = 0; e < count; ++e) {
        files.push_back(zip_fopen_index(archive, e, flags));
        EXPECT_NE(files.back(), nullptr);
    }
    for (std::size_t first = 0; first < count; first += inTurn ? count : 1) {
        for (bool more = true; more;) {
            more = false;
            for (std::size_t e = first; e < (inTurn ? count : first + 1); ++e) {
                char piece[1000];
                const zip_int64_t got = zip_fread(files[e], piece, sizeof piece);
                EXPECT_GE(got, 0) << zip_file_strerror(files[e]);
                read[e].append(piece, static_cast<std::size_t>(std::max<zip_int64_t>(got, 0)));
                more = more || got > 0;
            }
        }
    }
    for (zip_file_t* file : files) {
        zip_fclose(file);
    }
    return read;
}

// The linked documents are read inside one another from one opening of the archive: libzip reads
// entries of one archive opened on a descriptor, each opened with zip_fopen_index, a piece of each
// in turn, stored and deflated alike, inflated or as raw data.
TEST(Libzip, ReadsEntriesOfOneArchiveAPieceOfEachInTurn)
{
    std::vector<Entry> entries;
    std::vector<std::string> contents;
    for (int e = 0; e < 3; ++e) {
        std::string content;
        for (std::uint32_t i = 0, x = 7 + e; i < 60000; ++i, x = x * 1103515245 + 12345) {
            content += std::to_string(x >> 16) + (i % 8 == 0 ? "\n" : " ");
        }
        entries.push_back({"e" + std::to_string(e) + ".kml", content, e != 1});
        contents.push_back(content);
    }
    TempFolder folder;
    const int descriptor = ::open(folder.write("a.zip", MakeZip(entries)).c_str(), O_RDONLY | O_CLOEXEC);
    zip_t* archive = zip_fdopen(descriptor, ZIP_RDONLY, nullptr);
    ASSERT_NE(archive, nullptr);
    EXPECT_EQ(ReadEntries(archive, entries.size(), 0, true), contents);
    const std::vector<std::string> raw = ReadEntries(archive, entries.size(), ZIP_FL_COMPRESSED, false);
    EXPECT_EQ(raw[1], contents[1]);
    EXPECT_LT(raw[0].size(), contents[0].size() / 2);
    EXPECT_EQ(ReadEntries(archive, entries.size(), ZIP_FL_COMPRESSED, true), raw);
    zip_discard(archive);
}

// A plain file's links are never followed, whatever they name.
TEST(Kmz, LinksOfAFileOutsideAnArchiveAreNotFollowed)
{
    TempFolder folder;
    folder.write("b.kml", "<kml><Placemark><name>b1</name></Placemark></kml>");
    const std::string kml = folder.write("a.kml", "<kml><Document>" + LinkTo("B", "b.kml") + "</Document></kml>");
    const ConversionResult result =
        ConvertFile(kml, folder.file("a.csv"), {",", OutputEncoding::Utf8, OutputFormat::Table});
    EXPECT_EQ(result.notices, std::vector<std::string>{"No placemarks."});
}

TEST(Kmz, ReferencesResolveInsideTheArchiveOnly)
{
    const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
        {"doc.kml", "a.kml", "a.kml"},
        {"doc.kml", "./layers/./a.kml#part", "layers/a.kml"},
        {"files/doc.kml", "a%2Fb%20c.kml", "files/a/b c.kml"},
        {"files/sub/doc.kml", "../../a.kml", "a.kml"},
        {"doc.kml", "../a.kml", ""},
        {"files/doc.kml", "x/../../../a.kml", ""},
        {"doc.kml", "/etc/passwd", ""},
        {"doc.kml", "http://example.org/a.kml", ""},
        {"doc.kml", "file:a.kml", ""},
        {"doc.kml", "C:\\maps\\a.kml", ""},
        {"doc.kml", "#only-a-fragment", ""},
    };
    for (const auto& [from, href, entry] : cases) {
        EXPECT_EQ(ResolveEntryReference(from, href), entry) << from << " -> " << href;
    }
}

// An archive is known by its content: a ".kml" file that is one converts as one.
TEST(Kmz, ArchiveNamedKmlIsReadAsAnArchive)
{
    TempFolder folder;
    ConversionResult result;
    EXPECT_EQ(ConvertedFile(folder, "trip.kml", OneEntry(true), result), kLines);
    EXPECT_TRUE(result) << result.description;
}

// A name over libxml2's default limit makes the reader read the document twice: the entry is
// opened again.
TEST(Kmz, SecondReadingOpensTheEntryAgain)
{
    TempFolder folder;
    const std::string name(60000, 'n');
    ConversionResult result;
    EXPECT_EQ(ConvertedFile(folder, "a.kmz", MakeZip({{"doc.kml", "<a><b>1</b><" + name + "/></a>"}}), result),
              "a,b,1\r\na," + name + ",\r\n");
    EXPECT_TRUE(result) << result.description;
}

// An entry of several blocks: the second reading starts while blocks wait to be read, and a
// checksum that fails at the end fails the file after lines were already made.
TEST(Kmz, EntriesOfManyBlocks)
{
    std::string body;
    for (int i = 0; i < 400000; ++i) {
        body += "<b>v</b>";
    }
    const std::string name(60000, 'n');
    TempFolder folder;
    ConversionResult result;
    const std::string lines =
        ConvertedFile(folder, "a.kmz", MakeZip({{"doc.kml", "<a>" + body + "<" + name + "/></a>"}}), result);
    EXPECT_TRUE(result) << result.description;
    EXPECT_EQ(lines.size(), 400000 * std::string("a,b,v\r\n").size() + name.size() + 5);

    std::string damaged = MakeZip({{"doc.kml", "<a>" + body + "<c>w</c></a>", false}});
    damaged[damaged.find("<c>w") + 3] = 'W';
    ConvertedFile(folder, "b.kmz", damaged, result);
    EXPECT_EQ(result.description, kDamaged + "its checksum does not match");
}

// An entry read in pieces of any size, down to a byte at a time, is its content, however it is
// compressed: what an inflater holds back for want of room comes out with the next pieces.
TEST(Kmz, EntryReadInPiecesOfAnySizeIsItsContent)
{
    std::string content = "<a>";
    for (int i = 0; i < 3000; ++i) {
        content += "<b>" + std::string(static_cast<std::size_t>(i % 300), 'x') + std::to_string(i) + "</b>";
    }
    content += "</a>";
    for (const auto& [deflated, bzip2] : {std::pair{false, false}, {true, false}, {false, true}}) {
        TempFolder folder;
        const std::string path = folder.write("a.kmz", MakeZip({{"doc.kml", content, deflated, bzip2}}));
        for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{4093}, std::size_t{1} << 20}) {
            KmzEntrySource source(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
            std::string read;
            std::vector<char> buffer(piece);
            for (std::size_t count; (count = source.read(buffer)) > 0;) {
                read.append(buffer.data(), count);
            }
            EXPECT_TRUE(read == content) << "deflated " << deflated << ", bzip2 " << bzip2 << ", pieces of " << piece;
        }
    }
}

TEST(Kmz, MalformedDocumentGivesItsPosition)
{
    TempFolder folder;
    ConversionResult result;
    ConvertedFile(folder, "a.kmz", MakeZip({{"x.png", "png"}, {"doc.kml", "<a>\n<b></a>"}}), result);
    EXPECT_EQ(result.status, ConversionStatus::ParseError);
    EXPECT_EQ(result.description, "Opening and ending tag mismatch: b line 2 and a\n");
    EXPECT_EQ(result.line, 2);
    EXPECT_EQ(result.column, 8);
}

// Every fault of an archive: a failed file with a clear message, no output and no temporary file.
struct FaultCase
{
    const char* name;
    std::string archive;
    std::string message;
};

class KmzFaults : public ::testing::TestWithParam<FaultCase>
{
};

TEST_P(KmzFaults, FailTheFileWithoutOutput)
{
    TempFolder folder;
    ConversionResult result;
    EXPECT_EQ(ConvertedFile(folder, "a.kmz", GetParam().archive, result), "");
    EXPECT_EQ(result.status, ConversionStatus::ParseError);
    EXPECT_EQ(result.description, GetParam().message);
    EXPECT_EQ(folder.listing(), "a.kmz");
}

std::string Truncated()
{
    std::string zip = OneEntry(true);
    zip.resize(zip.size() - 30);
    return zip;
}

std::string DamagedDirectory()
{
    std::string zip = OneEntry(true);
    zip.replace(zip.find(std::string("PK\x01\x02", 4)), 4, "XXXX");
    return zip;
}

INSTANTIATE_TEST_SUITE_P(
    Table, KmzFaults,
    ::testing::Values(
        FaultCase{"NoKmlEntry", MakeZip({{"doc.kmz.png", "png"}, {"kml/", ""}}), "The archive holds no KML document"},
        FaultCase{"EmptyArchive", std::string("PK\x05\x06", 4) + std::string(18, '\0'),
                  "The archive holds no KML document"},
        FaultCase{"ChecksumMismatch", WithFlippedByte(), kDamaged + "its checksum does not match"},
        FaultCase{"ChecksumMismatchStreamed", Streamed(WithFlippedByte()), kDamaged + "its checksum does not match"},
        FaultCase{"ChecksumDeclaredOtherwiseStored", WithChecksumChanged(false),
                  kDamaged + "its checksum does not match"},
        FaultCase{"ChecksumDeclaredOtherwiseDeflated", WithChecksumChanged(true),
                  kDamaged + "its checksum does not match"},
        FaultCase{"ChecksumDeclaredOtherwiseStreamed", Streamed(WithChecksumChanged(true)),
                  kDamaged + "its checksum does not match"},
        FaultCase{"DeflateDataInvalid", WithDeflateDataInvalid(), kDamaged + "Zlib error: data error"},
        FaultCase{"DeflateDataCutShort", WithDeflateDataCutShort(), kDamaged + "its checksum does not match"},
        FaultCase{"InflatesToMoreThanDeclaredStreamed", Streamed(WithDeclaredSize(-5)),
                  kDamaged + "it inflates to more bytes than the archive declares"},
        FaultCase{"InflatesToMoreThanDeclared", WithDeclaredSize(-5),
                  kDamaged + "it inflates to more bytes than the archive declares"},
        FaultCase{"InflatesToFewerThanDeclared", WithDeclaredSize(+5),
                  kDamaged + "it inflates to fewer bytes than the archive declares"},
        FaultCase{"Encrypted", MarkedEncrypted(), "The archive's KML document is encrypted"},
        FaultCase{"Truncated", Truncated(), "The archive is damaged or incomplete: Not a zip archive"},
        FaultCase{"DamagedDirectory", DamagedDirectory(), "The archive is damaged or incomplete: Not a zip archive"},
        FaultCase{"Lzma", WithMethod(14),
                  "The archive's KML document is compressed with a method that cannot be read (method 14)"},
        FaultCase{"Deflate64", WithMethod(9),
                  "The archive's KML document is compressed with a method that cannot be read (method 9)"}),
    [](const auto& info) { return std::string(info.param.name); });

// A file named .kmz is read for what it holds; one that is neither an archive nor XML (a picture
// renamed) is told so instead of by the parser's complaint about its first byte.
struct NamedKmzCase
{
    const char* name;
    std::string fileName;
    std::string content;
    std::string description; // empty: converts to kLines
};

class NamedKmz : public ::testing::TestWithParam<NamedKmzCase>
{
};

TEST_P(NamedKmz, IsReadForWhatItHolds)
{
    TempFolder folder;
    ConversionResult result;
    const std::string output = ConvertedFile(folder, GetParam().fileName, GetParam().content, result);
    if (GetParam().description.empty()) {
        EXPECT_TRUE(result) << result.description;
        EXPECT_EQ(output, kLines);
        return;
    }
    EXPECT_EQ(result.status, ConversionStatus::ParseError);
    EXPECT_EQ(result.description, GetParam().description);
}

const std::string kNeither = "not a KMZ archive (no ZIP signature) nor a KML document";
const std::string kPicture("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);

INSTANTIATE_TEST_SUITE_P(
    Table, NamedKmz,
    ::testing::Values(NamedKmzCase{"Picture", "photo.kmz", kPicture, kNeither},
                      NamedKmzCase{"TextInCapitals", "NOTES.KMZ", "just some words", kNeither},
                      NamedKmzCase{"KmlNamedKmz", "trip.kmz", "\xEF\xBB\xBF\r\n  " + std::string(kDocument), ""},
                      NamedKmzCase{"PictureNamedKml", "photo.kml", kPicture, "Start tag expected, '<' not found\n"},
                      NamedKmzCase{"EmptyKmz", "empty.kmz", "", "Document is empty\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Archives that every ordinary ZIP reader opens, although they are not what libzip writes: they
// convert to the document's lines.
struct VariantCase
{
    const char* name;
    std::string archive;
};

class KmzVariants : public ::testing::TestWithParam<VariantCase>
{
};

TEST_P(KmzVariants, ConvertAsOtherReadersReadThem)
{
    TempFolder folder;
    ConversionResult result;
    EXPECT_EQ(ConvertedFile(folder, "a.kmz", GetParam().archive, result), kLines);
    EXPECT_TRUE(result) << result.description;
}

// Renames the entry called `from` to `to` (of the same length) in its local header, in the central
// directory, or in both.
std::string Renamed(std::string zip, const std::string& from, const std::string& to, bool local, bool central)
{
    for (std::size_t at = zip.find(from); at != std::string::npos; at = zip.find(from, at + 1)) {
        const bool inLocal = at >= 30 && zip.compare(at - 30, 4, "PK\x03\x04", 4) == 0;
        const bool inCentral = at >= 46 && zip.compare(at - 46, 4, "PK\x01\x02", 4) == 0;
        if ((inLocal && local) || (inCentral && central)) {
            zip.replace(at, to.size(), to);
        }
    }
    return zip;
}

// The archive's first bytes still say what it is; the entry after the document has lost its header.
std::string WithLocalHeaderOfAnotherEntryDamaged()
{
    std::string zip = MakeZip({{"doc.kml", std::string(kDocument)}, {"a.png", "png"}});
    zip.replace(zip.rfind(std::string("PK\x03\x04", 4)), 4, "XXXX");
    return zip;
}

INSTANTIATE_TEST_SUITE_P(
    Table, KmzVariants,
    ::testing::Values(
        VariantCase{"OneByteAfterTheEnd", OneEntry(true) + "\n"},
        VariantCase{"ManyBytesAfterTheEnd", OneEntry(true) + std::string(60000, 'x')},
        VariantCase{"StreamedWithDataDescriptors",
                    Streamed(MakeZip({{"a.png", "png"}, {"doc.kml", std::string(kDocument)}}))},
        VariantCase{"StoredAndStreamed", Streamed(OneEntry(false))},
        VariantCase{"DuplicateNames", Renamed(MakeZip({{"doc.kml", std::string(kDocument)}, {"dod.kml", kOther}}),
                                              "dod.kml", "doc.kml", true, true)},
        VariantCase{"DamagedLocalHeaderOfAnotherEntry", WithLocalHeaderOfAnotherEntryDamaged()},
        VariantCase{"LocalNameDiffersFromTheDirectory", Renamed(OneEntry(true), "doc.kml", "xyz.kml", true, false)}),
    [](const auto& info) { return std::string(info.param.name); });

// Standard input that starts like an archive is kept whole in a temporary file and read as one;
// a pipe gives it a piece at a time.
TEST(Kmz, FromAPipe)
{
    const std::string zip = MakeZip({{"a.png", std::string(100000, 'p')}, {"doc.kml", std::string(kDocument)}});
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    std::thread writer([&] {
        for (std::size_t at = 0; at < zip.size(); at += 1000) {
            const std::string_view piece = std::string_view(zip).substr(at, 1000);
            ASSERT_EQ(::write(ends[1], piece.data(), piece.size()), static_cast<ssize_t>(piece.size()));
        }
        ::close(ends[1]);
    });
    FailingByteSink output(1 << 20);
    const ConversionResult result = ConvertStream(ends[0], output, {",", OutputEncoding::Utf8});
    writer.join();
    ::close(ends[0]);
    EXPECT_TRUE(result) << result.description;
    EXPECT_EQ(output.written(), kLines);
}

} // namespace
