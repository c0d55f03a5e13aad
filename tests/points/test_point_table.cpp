// SPDX-License-Identifier: MIT
// The table of points: fixtures with their rows read back by an RFC 4180 reader, and each
// fixture's number of points counted a second time by walking libxml2's tree.
#include "csv_reader.h"
#include "failing_byte_sink.h"
#include "table_conversion.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <string>
#include <string_view>
#include <vector>

using namespace plexaroute;
using plexaroute::testing::FailingByteSink;
using plexaroute::testing::ReadCsv;

namespace {

// The rows written, each its cells joined by '|', the header first.
struct WrittenPoints
{
    // Tested as a bool before the rows are compared; its description is printed when that test
    // fails, and its notices are compared with each case's list.
    ConversionResult result;
    std::vector<std::string> rows;
};

// Runs WriteTable on the document in the points format, with a comma delimiter and UTF-8 output.
// It then reads the written bytes back as CSV, so any quoting is undone before the rows are
// compared. The sink's first argument, 1 << 30, is far beyond what these fixtures write.
// descriptionFields is passed on as the options' last member.
WrittenPoints ConvertToPoints(const std::string& document, bool descriptionFields = false)
{
    FailingByteSink output(1 << 30);
    MemorySource input(document);
    WrittenPoints points;
    points.result = WriteTable(input, output, {",", OutputEncoding::Utf8, OutputFormat::Points, descriptionFields});
    // EXPECT rather than ASSERT, so a reader fault is reported and the rows are still compared.
    const auto csv = ReadCsv(output.written(), ",");
    EXPECT_EQ(csv.fault, "");
    for (const std::vector<std::string>& row : csv.rows) {
        std::string joined;
        for (std::size_t c = 0; c < row.size(); ++c) {
            // Cells are joined with '|', with no separator before the first: the cells Doc, Flight
            // and 1 give "Doc|Flight|1". An empty cell leaves two bars side by side, as in
            // "...|5||Ann".
            joined.append(c == 0 ? "" : "|").append(row[c]);
        }
        points.rows.push_back(joined);
    }
    return points;
}

// Wraps a body in a KML 2.2 root that also binds the gx prefix, inside a Document named Doc. That
// name is why the first column of every KML row starts with Doc.
std::string Kml(const std::string& body)
{
    return "<kml xmlns='http://www.opengis.net/kml/2.2' xmlns:gx='http://www.google.com/kml/ext/2.2'>"
           "<Document><name>Doc</name>" +
           body + "</Document></kml>";
}

// The eight columns that every points table here starts with; any data columns a case finds are
// appended after altitude.
const std::string kFixedHeader = "folder|name|part|point|time|longitude|latitude|altitude";

struct PointsCase
{
    // Also the test's name, through the lambda given to INSTANTIATE_TEST_SUITE_P, so it must be a
    // valid GoogleTest parameter name: letters, digits and underscores only.
    const char* name;
    std::string document;
    std::vector<std::string> rows;    // the header first, every row listed
    std::vector<std::string> notices; // every notice listed
};

// Each case runs through both TEST_P bodies: once against its listed rows and notices, and once
// against the count taken from libxml2's tree.
class PointTables : public ::testing::TestWithParam<PointsCase>
{
};

TEST_P(PointTables, HoldTheRowsAndNotices)
{
    const WrittenPoints points = ConvertToPoints(GetParam().document);
    ASSERT_TRUE(points.result) << points.result.description;
    // Compared in full, so an extra, missing or reordered row or column fails.
    EXPECT_EQ(points.rows, GetParam().rows);
    EXPECT_EQ(points.result.notices, GetParam().notices);
}

// Three times and three coordinates; the second coordinate has no altitude, so its row leaves that
// cell empty. The placemark's pilot data repeats on every row, and the track array also named
// pilot is written as the column "pilot (2)".
const std::string kTrack =
    "<Placemark><name>Flight</name><ExtendedData><Data name='pilot'><value>Ann</value></Data></ExtendedData>"
    "<gx:Track><when>t1</when><when>t2</when><when>t3</when>"
    "<gx:coord>1 2 3</gx:coord><gx:coord>4 5</gx:coord><gx:coord>7 8 9</gx:coord>"
    "<ExtendedData><SchemaData schemaUrl='#s'>"
    "<gx:SimpleArrayData name='hr'><gx:value>90</gx:value><gx:value>91</gx:value><gx:value>92</gx:value>"
    "</gx:SimpleArrayData><gx:SimpleArrayData name='pilot'><gx:value>a</gx:value><gx:value>b</gx:value>"
    "<gx:value>c</gx:value></gx:SimpleArrayData></SchemaData></ExtendedData></gx:Track></Placemark>";

// A waypoint, a route of two points and a track of two segments. GPX gives lat before lon, yet the
// rows put longitude first: lat 48.1 lon 11.5 becomes 11.5|48.1. Segments number the part column,
// the route point's name lands in "name (2)", and the extension's hr and cad become columns.
const std::string kGpx11 =
    "<?xml version='1.0'?><gpx version='1.1' creator='t' xmlns='http://www.topografix.com/GPX/1/1' "
    "xmlns:x='http://www.garmin.com/xmlschemas/TrackPointExtension/v1'>"
    "<wpt lat='48.1' lon='11.5'><ele>520</ele><time>w</time><name>Home</name><sym>House</sym></wpt>"
    "<rte><name>Route</name><rtept lat='1' lon='2'><name>a</name></rtept><rtept lat='3' lon='4'/></rte>"
    "<trk><name>Ride</name><trkseg><trkpt lat='5' lon='6'><ele>7</ele><time>t1</time><extensions>"
    "<x:TrackPointExtension><x:hr>120</x:hr><x:cad>80</x:cad></x:TrackPointExtension></extensions></trkpt>"
    "<trkpt lat='8' lon='9'><time>t2</time></trkpt></trkseg>"
    "<trkseg><trkpt lat='10' lon='11'><time>t3</time></trkpt></trkseg></trk></gpx>";

// GPX 1.0 keeps speed inside the track point, and it becomes a column of its own.
const std::string kGpx10 = "<gpx version='1.0' xmlns='http://www.topografix.com/GPX/1/0'>"
                           "<trk><name>Old</name><trkseg><trkpt lat='1.5' lon='2.5'><ele>3</ele><time>t</time>"
                           "<speed>4.2</speed></trkpt></trkseg></trk></gpx>";

// In the polygon, blanks around a comma stay inside one tuple, so "4 , 0" is the point 4,0, and
// the hole is part 2. A Point whose coordinates are separated by blanks gives three rows, one per
// piece, with empty coordinates and a notice. Times beyond the coordinates still give rows. A
// Placemark inside an Update yields only the header and a notice.
INSTANTIATE_TEST_SUITE_P(
    Cases, PointTables,
    ::testing::Values(
        PointsCase{"TrackWithTimesAndArrays",
                   Kml(kTrack),
                   {kFixedHeader + "|pilot|hr|pilot (2)", "Doc|Flight|1|1|t1|1|2|3|Ann|90|a",
                    "Doc|Flight|1|2|t2|4|5||Ann|91|b", "Doc|Flight|1|3|t3|7|8|9|Ann|92|c"},
                   {}},
        PointsCase{"MultiTrackPartsInOrderEachArrayOneColumn",
                   Kml("<Placemark><name>M</name><gx:MultiTrack><gx:Track><when>a</when><gx:coord>1 2</gx:coord>"
                       "<ExtendedData><SchemaData><gx:SimpleArrayData name='hr'><gx:value>7</gx:value>"
                       "</gx:SimpleArrayData></SchemaData></ExtendedData></gx:Track>"
                       "<gx:Track><when>b</when><when>c</when><gx:coord>3 4</gx:coord><gx:coord>5 6</gx:coord>"
                       "<ExtendedData><SchemaData><gx:SimpleArrayData name='hr'><gx:value>8</gx:value>"
                       "<gx:value>9</gx:value></gx:SimpleArrayData></SchemaData></ExtendedData></gx:Track>"
                       "</gx:MultiTrack></Placemark>"),
                   {kFixedHeader + "|hr", "Doc|M|1|1|a|1|2||7", "Doc|M|2|1|b|3|4||8", "Doc|M|2|2|c|5|6||9"},
                   {}},
        PointsCase{"PolygonRingsAsWrittenThenItsHole",
                   Kml("<Placemark><name>P</name><TimeStamp><when>2020</when></TimeStamp><Polygon>"
                       "<outerBoundaryIs><LinearRing><coordinates>0,0 4 , 0 4,4,1 0,0</coordinates></LinearRing>"
                       "</outerBoundaryIs><innerBoundaryIs><LinearRing><coordinates>1,1 2,1 2,2</coordinates>"
                       "</LinearRing></innerBoundaryIs></Polygon></Placemark>"),
                   {kFixedHeader, "Doc|P|1|1|2020|0|0|", "Doc|P|1|2|2020|4|0|", "Doc|P|1|3|2020|4|4|1",
                    "Doc|P|1|4|2020|0|0|", "Doc|P|2|1|2020|1|1|", "Doc|P|2|2|2020|2|1|", "Doc|P|2|3|2020|2|2|"},
                   {}},
        PointsCase{
            "MultiGeometryAndModel",
            Kml("<Folder><name>F</name><Placemark><name>G</name><MultiGeometry>"
                "<Point><coordinates>1,2</coordinates></Point>"
                "<LineString><coordinates>3,4 5,6</coordinates></LineString>"
                "<Model><Location><longitude>7</longitude><latitude>8</latitude></Location></Model>"
                "</MultiGeometry></Placemark></Folder>"),
            {kFixedHeader, "Doc / F|G|1|1||1|2|", "Doc / F|G|2|1||3|4|", "Doc / F|G|2|2||5|6|", "Doc / F|G|3|1||7|8|"},
            {}},
        PointsCase{"MoreTimesThanPoints",
                   Kml("<Placemark><gx:Track><when>a</when><when>b</when><when>c</when>"
                       "<gx:coord>1 2</gx:coord></gx:Track></Placemark>"),
                   {kFixedHeader, "Doc||1|1|a|1|2|", "Doc||1|2|b|||", "Doc||1|3|c|||"},
                   {"Track of placemark 1: 3 times and 1 point."}},
        PointsCase{"ArrayShorterThanItsTrack",
                   Kml("<Placemark><name>S</name><gx:Track><when>a</when><when>b</when><gx:coord>1 2</gx:coord>"
                       "<gx:coord>3 4</gx:coord><ExtendedData><SchemaData><gx:SimpleArrayData name='hr'>"
                       "<gx:value>9</gx:value></gx:SimpleArrayData></SchemaData></ExtendedData></gx:Track>"
                       "</Placemark>"),
                   {kFixedHeader + "|hr", "Doc|S|1|1|a|1|2||9", "Doc|S|1|2|b|3|4||"},
                   {"Array \"hr\" of the track of placemark 1 (\"S\"): 1 value and 2 points."}},
        PointsCase{"WrongSeparatorGivesARowPerPiece",
                   Kml("<Placemark><name>W</name><Point><coordinates>1 2 3</coordinates></Point></Placemark>"),
                   {kFixedHeader, "Doc|W|1|1||||", "Doc|W|1|2||||", "Doc|W|1|3||||"},
                   {"Placemark 1 (\"W\") has coordinates that cannot be read: \"1\". Their rows are written with "
                    "longitude, latitude and altitude left empty."}},
        PointsCase{"PlacemarkInsideUpdateIsNoFeature",
                   "<kml><NetworkLinkControl><Update><Change><Placemark><Point><coordinates>1,2</coordinates>"
                   "</Point></Placemark></Change></Update></NetworkLinkControl></kml>",
                   {kFixedHeader},
                   {"No points."}},
        PointsCase{"Gpx11WaypointsRouteAndTrack",
                   kGpx11,
                   {kFixedHeader + "|sym|name (2)|hr|cad", "|Home|1|1|w|11.5|48.1|520|House|||",
                    "|Route|1|1||2|1|||a||", "|Route|1|2||4|3|||||", "|Ride|1|1|t1|6|5|7|||120|80",
                    "|Ride|1|2|t2|9|8|||||", "|Ride|2|1|t3|11|10|||||"},
                   {}},
        PointsCase{"Gpx10", kGpx10, {kFixedHeader + "|speed", "|Old|1|1|t|2.5|1.5|3|4.2"}, {}}),
    [](const ::testing::TestParamInfo<PointsCase>& info) { return std::string(info.param.name); });

// Fields in a description's HTML, written as markup, are columns of every row of the placemark.
TEST(PointTable, ReadsTheFieldsOfDescriptionsWhenAsked)
{
    const std::string document =
        Kml("<Placemark><name>H</name><description><table><tr><td>Heat</td><td>3</td></tr></table></description>"
            "<LineString><coordinates>1,2 3,4</coordinates></LineString></Placemark>");
    // With description fields asked for, the table's Heat cell becomes a column that carries 3 on
    // both rows of the line.
    EXPECT_EQ(ConvertToPoints(document, true).rows,
              (std::vector<std::string>{kFixedHeader + "|Heat", "Doc|H|1|1||1|2||3", "Doc|H|1|2||3|4||3"}));
    // By default the same document gives only the fixed columns.
    EXPECT_EQ(ConvertToPoints(document).rows,
              (std::vector<std::string>{kFixedHeader, "Doc|H|1|1||1|2|", "Doc|H|1|2||3|4|"}));
}

// A second count of the points of a document, from libxml2's tree: every tuple of the first
// geometry of each placemark outside an Update (a track's longer list), or every GPX point.
std::size_t CountTuples(std::string_view text)
{
    // Counts tuples in a coordinates text. A run of non-blank characters starts a tuple, and a
    // blank ends it unless a comma lies just before or after it, across any further blanks. "0,0 4
    // , 0 4,4,1 0,0" counts 4 and "1 2 3" counts 3, matching the rows of those cases.
    std::size_t count = 0;
    bool inPiece = false;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const bool blank = text[at] == ' ' || text[at] == '\n' || text[at] == '\t' || text[at] == '\r';
        // Walks from `from` by step, skipping blanks, and answers whether the first non-blank is a
        // comma. With step -1 the size_t index wraps past zero to a huge value, so the i < size
        // test ends the walk at the start of the text.
        const auto beside = [&](std::size_t from, int step) {
            for (std::size_t i = from; i < text.size(); i += step) {
                if (text[i] == ',') {
                    return true;
                }
                if (!(text[i] == ' ' || text[i] == '\n' || text[i] == '\t' || text[i] == '\r')) {
                    return false;
                }
            }
            return false;
        };
        // At the blank after "4" in "4 , 0", the forward walk finds the comma. At the blank after
        // the comma, the backward walk starting on the comma itself finds it. Either way the piece
        // stays open.
        if (blank && inPiece && !beside(at, 1) && !(at > 0 && beside(at - 1, -1))) {
            inPiece = false;
        } else if (!blank && !inPiece) {
            inPiece = true;
            ++count;
        }
    }
    return count;
}

// Walks the tree below node. Each GPX wpt, rtept and trkpt counts one. Coordinates count their
// tuples only below a Placemark and outside an Update, and a Location outside an Update counts
// one. The when children of a Track and any coord children are tallied per parent, and that parent
// adds the larger tally, so three times and one point give three rows.
std::size_t CountPoints(const xmlNode* node, bool inUpdate, bool inPlacemarkGeometry)
{
    std::size_t count = 0;
    // Local to each call, so each Track of a MultiTrack is tallied on its own: 1 + 2 rows in that
    // case.
    std::size_t whens = 0, coords = 0;
    for (const xmlNode* child = node->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE) {
            continue;
        }
        // libxml2 stores the local name without its prefix, so gx:coord compares as "coord".
        const std::string_view name = reinterpret_cast<const char*>(child->name);
        // Once set, the flag passes to every descendant, so no coordinates or Location beneath an
        // Update are counted.
        const bool update = inUpdate || name == "Update";
        if (name == "wpt" || name == "rtept" || name == "trkpt") {
            ++count;
        } else if (name == "coordinates" && inPlacemarkGeometry && !update) {
            xmlChar* text = xmlNodeGetContent(child);
            count += CountTuples(reinterpret_cast<const char*>(text));
            xmlFree(text);
        } else if (name == "when" && node->name &&
                   std::string_view(reinterpret_cast<const char*>(node->name)) == "Track") {
            ++whens;
        } else if (name == "coord") {
            ++coords;
        } else if (name == "Location" && !update) {
            ++count;
        } else {
            // Any other element, Placemark included, is descended into. Passing through a
            // Placemark turns on the coordinates count for its whole subtree.
            count += CountPoints(child, update, inPlacemarkGeometry || name == "Placemark");
        }
    }
    return count + std::max(whens, coords);
}

TEST_P(PointTables, CountAsLibxml2TreeCounts)
{
    // XML_PARSE_NONET keeps the parser off the network; a document that fails to parse stops the
    // test at the next line.
    xmlDoc* document = xmlReadMemory(GetParam().document.data(), static_cast<int>(GetParam().document.size()), nullptr,
                                     nullptr, XML_PARSE_NONET);
    ASSERT_NE(document, nullptr);
    const std::size_t expected = CountPoints(xmlDocGetRootElement(document), false, false);
    // Freed as soon as the count is taken; the comparison needs only the number.
    xmlFreeDoc(document);
    // Minus one for the header row; the Update case counts 0 both ways.
    EXPECT_EQ(ConvertToPoints(GetParam().document).rows.size() - 1, expected);
}

} // namespace
