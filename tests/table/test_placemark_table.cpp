// SPDX-License-Identifier: MIT
#include "child_program.h"
#include "csv_reader.h"
#include "failing_byte_sink.h"
#include "table_conversion.h"
#include "temp_folder.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

using namespace plexaroute;
using plexaroute::testing::FailingByteSink;
using plexaroute::testing::ReadCsv;
using plexaroute::testing::RunProgram;
using plexaroute::testing::TempFolder;

namespace {

// A table as written, and read back by an RFC 4180 reader; cells by column name, row by row.
struct WrittenTable
{
    // WriteTable's outcome; when it is false, header and rows stay empty and only bytes is filled.
    ConversionResult result;
    // Every byte the sink received, kept so that tests can compare quoting, line ends and
    // encodings exactly.
    std::string bytes;
    // The first CSV row in its written order; the rows below lose that order, being maps.
    std::vector<std::string> header;
    // One map per data row, keyed by header name; with two equal header names the later cell would
    // overwrite the earlier, so tests depend on the writer numbering repeats as "name (2)".
    std::vector<std::map<std::string, std::string>> rows;
};

// Converts in memory and reads the result back with a separate CSV reader, so every test checks
// the table a spreadsheet would see, not only the bytes. Delimiter, encoding and description
// fields default to comma, UTF-8 and off, the settings most tests use.
WrittenTable ConvertToTable(const std::string& document, const std::string& delimiter = ",",
                            OutputEncoding encoding = OutputEncoding::Utf8, bool descriptionFields = false)
{
    FailingByteSink output(1 << 30);
    WrittenTable table;
    MemorySource input(document);
    // The options are given in the order delimiter, encoding, output format, description fields;
    // the format is always the table here.
    table.result = WriteTable(input, output, {delimiter, encoding, OutputFormat::Table, descriptionFields});
    table.bytes = output.written();
    // A failed conversion is returned before reading back, since its bytes need not form a table;
    // tests check its status, description and bytes instead.
    if (!table.result) {
        return table;
    }
    // The reader gets the same delimiter, which may be several characters such as "; " or a
    // multibyte one such as "§".
    const auto csv = ReadCsv(table.bytes, delimiter);
    // EXPECT rather than ASSERT, so the rows read before a fault still reach the test and show
    // where reading went wrong.
    EXPECT_EQ(csv.fault, "");
    // A successful write always begins with the header, even for a document without placemarks, so
    // no rows at all means the output is broken.
    if (csv.rows.empty()) {
        ADD_FAILURE() << "no header";
        return table;
    }
    table.header = csv.rows.front();
    // Row 0 is the header, so data rows start at 1, and r stays the CSV row number in failure
    // messages.
    for (std::size_t r = 1; r < csv.rows.size(); ++r) {
        // A row of another width is reported but still kept, so the test's own checks also run on
        // it.
        EXPECT_EQ(csv.rows[r].size(), table.header.size()) << "row " << r;
        std::map<std::string, std::string>& row = table.rows.emplace_back();
        // Both bounds hold the loop: cells beyond the header are dropped, and a short row leaves
        // its last columns out of the map, which the callers' contains checks then report.
        for (std::size_t c = 0; c < csv.rows[r].size() && c < table.header.size(); ++c) {
            row[table.header[c]] = csv.rows[r][c];
        }
    }
    return table;
}

// Wraps a body in a kml root and a Document, declaring the KML default namespace and the gx prefix
// that the Track, MultiTrack and SimpleArrayData elements below need.
std::string Kml(const std::string& body)
{
    return "<kml xmlns='http://www.opengis.net/kml/2.2' xmlns:gx='http://www.google.com/kml/ext/2.2'>"
           "<Document>" +
           body + "</Document></kml>";
}

// Content may itself hold Placemark output, which is how nested placemarks are built.
std::string Placemark(const std::string& content)
{
    return "<Placemark>" + content + "</Placemark>";
}

using Cells = std::map<std::string, std::string>;

// One parameterised case: a document and the rows its table must hold.
struct TableCase
{
    // Becomes the test's name suffix, so it must be unique within its suite and made only of
    // letters, digits and underscores.
    const char* name;
    std::string document;
    std::vector<Cells> rows; // the cells to check in each row; every row is listed
};

// Carries no state; the Geometries and Fields suites below both instantiate it.
class PlacemarkTables : public ::testing::TestWithParam<TableCase>
{
};

// Row counts must match exactly; the raw bytes are printed when they differ, as the parsed rows
// may not show why.
TEST_P(PlacemarkTables, HoldTheCells)
{
    const WrittenTable table = ConvertToTable(GetParam().document);
    ASSERT_TRUE(table.result) << table.result.description;
    ASSERT_EQ(table.rows.size(), GetParam().rows.size()) << table.bytes;
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        for (const auto& [column, value] : GetParam().rows[r]) {
            // Checked before at(), which would throw std::out_of_range for a missing column
            // instead of naming it.
            ASSERT_TRUE(table.rows[r].contains(column)) << "no column " << column;
            EXPECT_EQ(table.rows[r].at(column), value) << "row " << r << ", column " << column;
        }
    }
}

// A Polygon of an outer ring and, when given, one inner ring, each of these coordinates.
std::string Polygon(const std::string& outer, const std::string& inner = "")
{
    // An empty inner string means no innerBoundaryIs at all, so this cannot build a polygon with
    // an empty inner ring; cases needing other shapes write their XML by hand.
    return "<Polygon><outerBoundaryIs><LinearRing><coordinates>" + outer +
           "</coordinates></LinearRing></outerBoundaryIs>" +
           (inner.empty() ? ""
                          : "<innerBoundaryIs><LinearRing><coordinates>" + inner +
                                "</coordinates></LinearRing></innerBoundaryIs>") +
           "</Polygon>";
}

// The five geometry cells of one row; longitude, latitude and altitude default to empty, so a
// non-point geometry is also checked to leave them blank.
Cells Geometry(const char* type, const char* wkt, const char* longitude = "", const char* latitude = "",
               const char* altitude = "")
{
    return {{"geometry", type}, {"wkt", wkt}, {"longitude", longitude}, {"latitude", latitude}, {"altitude", altitude}};
}

// Every geometry case; their Well-Known Text is also read by a GIS library below.
std::vector<TableCase> GeometryCases()
{
    // Numbers are copied into the longitude, latitude and altitude cells as written but made plain
    // in the WKT: "+008.5155383" keeps its sign and zeros in its cell and becomes "8.5155383" in
    // the WKT, ".5" becomes "0.5", "000" becomes "0", "+0.0" becomes "0.0", while "-0" and "2e3"
    // stay. A geometry is Z only when every tuple in it has an altitude, so "1,2,3\n4,5" gives
    // "LINESTRING (1 2, 4 5)", dropping the 3. A polygon's outer ring is written first wherever it
    // stands among its inner rings.
    return {
        TableCase{"PointWithAltitude",
                  Kml(Placemark("<Point><coordinates>-122.0800,37.42,12</coordinates></Point>")),
                  {Geometry("Point", "POINT Z (-122.0800 37.42 12)", "-122.0800", "37.42", "12")}},
        TableCase{"PointWithoutAltitude",
                  Kml(Placemark("<Point><coordinates> 1.50,+2e3 </coordinates></Point>")),
                  {Geometry("Point", "POINT (1.50 2e3)", "1.50", "+2e3")}},
        TableCase{"NumbersArePlainInWktOnly",
                  Kml(Placemark("<Point><coordinates>+008.5155383,+48.2662716,768</coordinates></Point>") +
                      Placemark("<LineString><coordinates>.5,-00.5,1 000,-.25e-3,2 1E5,+0.0,-0</coordinates>"
                                "</LineString>")),
                  {Geometry("Point", "POINT Z (8.5155383 48.2662716 768)", "+008.5155383", "+48.2662716", "768"),
                   Geometry("LineString", "LINESTRING Z (0.5 -0.5 1, 0 -0.25e-3 2, 1E5 0.0 -0)")}},
        TableCase{"LineStringWithAnAltitudeMissingIsFlat",
                  Kml(Placemark("<LineString><coordinates>1,2,3\n4,5</coordinates></LineString>")),
                  {Geometry("LineString", "LINESTRING (1 2, 4 5)")}},
        TableCase{"LinearRing",
                  Kml(Placemark("<LinearRing><coordinates>0,0 1,0 1,1 0,0</coordinates></LinearRing>")),
                  {Geometry("LinearRing", "LINESTRING (0 0, 1 0, 1 1, 0 0)")}},
        TableCase{
            "PolygonOuterRingFirst",
            Kml(Placemark("<Polygon><innerBoundaryIs><LinearRing><coordinates>2,2 3,2 3,3 2,2</coordinates>"
                          "</LinearRing></innerBoundaryIs><outerBoundaryIs><LinearRing><coordinates>0,0 10,0 "
                          "10,10 0,0</coordinates></LinearRing></outerBoundaryIs><innerBoundaryIs><LinearRing>"
                          "<coordinates>4,4 5,4 5,5 4,4</coordinates></LinearRing></innerBoundaryIs>"
                          "</Polygon>")),
            {Geometry("Polygon", "POLYGON ((0 0, 10 0, 10 10, 0 0), (2 2, 3 2, 3 3, 2 2), (4 4, 5 4, 5 5, 4 4))")}},
        TableCase{
            "NestedMultiGeometryIsFlatWhenATupleLacksAltitude",
            Kml(Placemark("<MultiGeometry><Point><coordinates>1,2,3</coordinates></Point><MultiGeometry>"
                          "<LineString><coordinates>1,2 3,4</coordinates></LineString></MultiGeometry>"
                          "<Point/></MultiGeometry>")),
            {Geometry("MultiGeometry", "GEOMETRYCOLLECTION (POINT (1 2), GEOMETRYCOLLECTION (LINESTRING (1 2, 3 4)), "
                                       "POINT EMPTY)")}},
        TableCase{"MultiGeometryWithAltitudeEverywhere",
                  Kml(Placemark("<MultiGeometry><Point><coordinates>1,2,3</coordinates></Point><LineString>"
                                "<coordinates>1,2,3 4,5,6</coordinates></LineString></MultiGeometry>")),
                  {Geometry("MultiGeometry", "GEOMETRYCOLLECTION Z (POINT Z (1 2 3), LINESTRING Z (1 2 3, 4 5 6))")}},
        TableCase{"Track",
                  Kml(Placemark("<gx:Track><when>2024-05-01T10:00:00Z</when><gx:coord>-9.5 38.7 40</gx:coord>"
                                "<when>2024-05-01T10:07:00Z</when><gx:coord>-9.499 38.701 41</gx:coord>"
                                "</gx:Track>")),
                  {Geometry("Track", "LINESTRING Z (-9.5 38.7 40, -9.499 38.701 41)")}},
        TableCase{"MultiTrack",
                  Kml(Placemark("<gx:MultiTrack><gx:Track><gx:coord>1 2 3</gx:coord><gx:coord>3 4</gx:coord>"
                                "</gx:Track><gx:Track><gx:coord>5 6 7</gx:coord><gx:coord>7 8 9</gx:coord>"
                                "</gx:Track></gx:MultiTrack>")),
                  {Geometry("MultiTrack", "MULTILINESTRING ((1 2, 3 4), (5 6, 7 8))")}},
        TableCase{"ModelAtItsLocation",
                  Kml(Placemark("<Model><altitudeMode>absolute</altitudeMode><Location><longitude>7.5</longitude>"
                                "<latitude>46.1</latitude><altitude>500</altitude></Location></Model>")),
                  {Geometry("Model", "POINT Z (7.5 46.1 500)", "7.5", "46.1", "500")}},
        TableCase{"ModelsInAMultiGeometry",
                  Kml(Placemark("<MultiGeometry><Model><Location><longitude>1</longitude><latitude>2</latitude>"
                                "<altitude>3</altitude></Location></Model><Model><Location><latitude>5</latitude>"
                                "<longitude>4</longitude></Location></Model><Model/></MultiGeometry>")),
                  {Geometry("MultiGeometry", "MULTIPOINT ((1 2), (4 5), EMPTY)")}},
        TableCase{"ModelWithoutLocation",
                  Kml(Placemark("<Model><Link><href>house.dae</href></Link></Model>")),
                  {Geometry("Model", "")}},
        TableCase{"EmptyGeometries",
                  Kml(Placemark("<Point/>") + Placemark("<LineString><coordinates> </coordinates></LineString>") +
                      Placemark("<Polygon/>")),
                  {Geometry("Point", "POINT EMPTY"), Geometry("LineString", "LINESTRING EMPTY"),
                   Geometry("Polygon", "POLYGON EMPTY")}},
        TableCase{"NoGeometry", Kml(Placemark("<name>Nowhere</name>")), {Geometry("", "")}},
        TableCase{"OnlyTheFirstGeometryCounts",
                  Kml(Placemark("<Point><coordinates>1,2</coordinates></Point><LineString><coordinates>1,2 3,4"
                                "</coordinates></LineString>")),
                  {Geometry("Point", "POINT (1 2)", "1", "2")}},
        TableCase{
            "SloppyCoordinates",
            Kml(Placemark("<LineString><coordinates>1,2, 3 4,5,6,\n7,\t8,9</coordinates></LineString>") +
                Placemark("<Point><coordinates>1,2,</coordinates></Point>")),
            {Geometry("LineString", "LINESTRING Z (1 2 3, 4 5 6, 7 8 9)"), Geometry("Point", "POINT (1 2)", "1", "2")}},
        TableCase{"UnreadableCoordinatesKeepTheRow",
                  Kml(Placemark("<name>a</name><Point><coordinates>1;2</coordinates></Point>") +
                      Placemark("<name>b</name><LineString><coordinates>1,2 3</coordinates></LineString>") +
                      Placemark("<name>c</name><Point><coordinates>1,2 3,4</coordinates></Point>") +
                      Placemark("<name>d</name><MultiGeometry><Point><coordinates>1,2</coordinates></Point>"
                                "<Point><coordinates>1,,2</coordinates></Point></MultiGeometry>") +
                      Placemark("<name>e</name><gx:Track><gx:coord>1,2,3</gx:coord></gx:Track>")),
                  {{{"name", "a"}, {"geometry", "Point"}, {"wkt", ""}, {"longitude", ""}},
                   {{"name", "b"}, {"geometry", "LineString"}, {"wkt", ""}},
                   {{"name", "c"}, {"geometry", "Point"}, {"wkt", ""}, {"longitude", ""}},
                   {{"name", "d"}, {"geometry", "MultiGeometry"}, {"wkt", ""}},
                   {{"name", "e"}, {"geometry", "Track"}, {"wkt", ""}}}},
        TableCase{"RingsAreClosed",
                  Kml(Placemark(Polygon("0,0 1,0 1,1", "2,2 3,2 3,3 2.0,2.00")) +
                      Placemark(Polygon("0,0,1 1,0,1 1,1,1 0,0,2"))),
                  {Geometry("Polygon", "POLYGON ((0 0, 1 0, 1 1, 0 0), (2 2, 3 2, 3 3, 2.0 2.00))"),
                   Geometry("Polygon", "POLYGON Z ((0 0 1, 1 0 1, 1 1 1, 0 0 2, 0 0 1))")}},
        TableCase{"UnreadablePolygonsKeepTheRow",
                  Kml(Placemark("<name>a</name>" + Polygon("0,0 1,0 0,0")) +
                      Placemark("<name>b</name>" + Polygon("0,0 1,0 1,1 0,0", "0,0 1,1")) +
                      Placemark("<name>c</name><Polygon><innerBoundaryIs><LinearRing><coordinates>0,0 1,0 1,1 0,0"
                                "</coordinates></LinearRing></innerBoundaryIs></Polygon>") +
                      Placemark("<name>d</name><MultiGeometry>" + Polygon("0,0 1,0 1,1") + Polygon("5,5 6,6") +
                                "</MultiGeometry>")),
                  {{{"name", "a"}, {"geometry", "Polygon"}, {"wkt", ""}},
                   {{"name", "b"}, {"geometry", "Polygon"}, {"wkt", ""}},
                   {{"name", "c"}, {"geometry", "Polygon"}, {"wkt", ""}},
                   {{"name", "d"}, {"geometry", "MultiGeometry"}, {"wkt", ""}}}},
        TableCase{
            "CollectionsOfOneKind",
            Kml(Placemark("<MultiGeometry><Point><coordinates>1,2,3</coordinates></Point><MultiGeometry><Model>"
                          "<Location><longitude>4</longitude><latitude>5</latitude><altitude>6</altitude></Location>"
                          "</Model></MultiGeometry></MultiGeometry>") +
                Placemark("<MultiGeometry><LineString><coordinates>1,2 3,4</coordinates></LineString><LinearRing>"
                          "<coordinates>0,0 1,0 1,1 0,0</coordinates></LinearRing><MultiGeometry><gx:Track><gx:coord>"
                          "5 6</gx:coord><gx:coord>7 8</gx:coord></gx:Track><gx:MultiTrack><gx:Track><gx:coord>9 9"
                          "</gx:coord></gx:Track></gx:MultiTrack></MultiGeometry></MultiGeometry>") +
                Placemark("<MultiGeometry>" + Polygon("0,0 1,0 1,1 0,0", "0.1,0.1 0.2,0.1 0.2,0.2") +
                          "<MultiGeometry>" + Polygon("5,5 6,5 6,6 5,5") + "</MultiGeometry></MultiGeometry>") +
                Placemark("<MultiGeometry><Point/><MultiGeometry/></MultiGeometry>") +
                Placemark("<MultiGeometry><Point><coordinates>1,2</coordinates></Point>" + Polygon("0,0 1,0 1,1") +
                          "</MultiGeometry>")),
            {Geometry("MultiGeometry", "MULTIPOINT Z ((1 2 3), (4 5 6))"),
             Geometry("MultiGeometry", "MULTILINESTRING ((1 2, 3 4), (0 0, 1 0, 1 1, 0 0), (5 6, 7 8), (9 9))"),
             Geometry("MultiGeometry", "MULTIPOLYGON (((0 0, 1 0, 1 1, 0 0), (0.1 0.1, 0.2 0.1, 0.2 0.2, 0.1 0.1)), "
                                       "((5 5, 6 5, 6 6, 5 5)))"),
             Geometry("MultiGeometry", "MULTIPOINT EMPTY"),
             Geometry("MultiGeometry", "GEOMETRYCOLLECTION (POINT (1 2), POLYGON ((0 0, 1 0, 1 1, 0 0)))")}},
        TableCase{
            "GpxWaypointRouteAndTrackOfTwoSegments",
            "<?xml version='1.0'?><gpx version='1.1' creator='t' xmlns='http://www.topografix.com/GPX/1/1' "
            "xmlns:x='http://www.garmin.com/xmlschemas/TrackPointExtension/v1'>"
            "<wpt lat='48.1' lon='11.5'><ele>520</ele><time>w</time><name>Home</name><desc>Front door</desc>"
            "<cmt>c</cmt><sym>House</sym></wpt>"
            "<rte><name>Route</name><src>s</src><rtept lat='1' lon='2'><name>a</name><time>r</time></rtept>"
            "<rtept lat='3' lon='4'/></rte>"
            "<trk><name>Ride</name><type>cycling</type><extensions><x:colour>red</x:colour></extensions><trkseg>"
            "<trkpt lat='5' lon='6'><ele>7</ele><time>t1</time><extensions><x:TrackPointExtension><x:hr>120</x:hr>"
            "</x:TrackPointExtension></extensions></trkpt><trkpt lat='8' lon='9'><ele>8</ele><time>t2</time></trkpt>"
            "</trkseg><trkseg><trkpt lat='10' lon='11'><ele>9</ele><time>t3</time></trkpt><trkpt lat='12' lon='13'>"
            "<ele>10</ele><time>t4</time></trkpt></trkseg></trk></gpx>",
            {{{"folder", ""},
              {"name", "Home"},
              {"description", "Front door"},
              {"timestamp", "w"},
              {"geometry", "wpt"},
              {"longitude", "11.5"},
              {"latitude", "48.1"},
              {"altitude", "520"},
              {"wkt", "POINT Z (11.5 48.1 520)"},
              {"cmt", "c"},
              {"sym", "House"},
              {"src", ""},
              {"style", ""}},
             {{"name", "Route"},
              {"geometry", "rte"},
              {"wkt", "LINESTRING (2 1, 4 3)"},
              {"longitude", ""},
              {"src", "s"},
              {"begin", ""},
              {"end", ""},
              {"sym", ""}},
             {{"name", "Ride"},
              {"geometry", "trk"},
              {"begin", "t1"},
              {"end", "t4"},
              {"timestamp", ""},
              {"wkt", "MULTILINESTRING Z ((6 5 7, 9 8 8), (11 10 9, 13 12 10))"},
              {"type", "cycling"},
              {"colour", "red"}}}},
        TableCase{
            "Gpx10TrackOfOneSegment",
            "<gpx version='1.0' xmlns='http://www.topografix.com/GPX/1/0'><trk><name>Old</name><trkseg>"
            "<trkpt lat='1.5' lon='2.5'><time>a</time></trkpt><trkpt lat='3' lon='4'><time>b</time>"
            "<speed>4.2</speed></trkpt></trkseg></trk><rte/></gpx>",
            {{{"name", "Old"}, {"geometry", "trk"}, {"wkt", "LINESTRING (2.5 1.5, 4 3)"}, {"begin", "a"}, {"end", "b"}},
             {{"name", ""}, {"geometry", "rte"}, {"wkt", "LINESTRING EMPTY"}}}},
    };
}

// Rings are closed by appending the first point when the last differs: "0,0 1,0 1,1" gains "0 0",
// while "2.0,2.00" equals "2,2" by value and is kept as written; "0,0,2" differs from "0,0,1" in
// altitude, so "0 0 1" is appended. GPX lat and lon attributes are swapped into WKT's
// longitude-first order, as "LINESTRING (2 1, 4 3)" shows, and a track of two trkseg becomes a
// MULTILINESTRING while one of a single trkseg stays a LINESTRING. Each case's name becomes its
// test's name.
INSTANTIATE_TEST_SUITE_P(Geometries, PlacemarkTables, ::testing::ValuesIn(GeometryCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Names are trimmed and the first name element wins; a folder path joins the names of the Document
// and Folders around a placemark with " / ", and a folder's name counts only for placemarks after
// it. A nested placemark's row follows its parent's, and neither takes the other's ExtendedData.
// Placemarks inside Update are left out. For styles, each own substyle element replaces the shared
// one even when empty, the first Style of an id is used, a StyleMap follows its normal pair
// through further maps, and cycles or references into other files give empty cells.
INSTANTIATE_TEST_SUITE_P(
    Fields, PlacemarkTables,
    ::testing::Values(
        TableCase{"NameDescriptionAndTimes",
                  Kml(Placemark("<name> Start\t</name><name>second</name><description><![CDATA[<b>a,b</b> \"c\"\n"
                                "d]]></description><TimeStamp><when>2024-05-01</when></TimeStamp><TimeSpan><begin>"
                                "2024</begin><end>2025-01</end></TimeSpan>")),
                  {{{"name", "Start"},
                    {"description", "<b>a,b</b> \"c\"\nd"},
                    {"timestamp", "2024-05-01"},
                    {"begin", "2024"},
                    {"end", "2025-01"}}}},
        TableCase{"OwnTextOnlyWithReferencesResolved",
                  Kml(Placemark("<name>Caf&#233; &amp; <b>bar</b>Co</name><description>x&#13;y</description>")),
                  {{{"name", "Café & Co"}, {"description", "x\ry"}}}},
        TableCase{"NumbersAndBooleansAsWritten",
                  Kml(Placemark("<ExtendedData><Data name='n'><value>007.50</value></Data><Data name='b'><value>"
                                "true</value></Data></ExtendedData>")),
                  {{{"n", "007.50"}, {"b", "true"}}}},
        TableCase{"FolderPath",
                  "<kml><Document><name>Trip</name><Folder><Folder><name>Day 1 / morning</name>" +
                      Placemark("<name>a</name>") + "</Folder>" + Placemark("<name>b</name>") + "</Folder></Document>" +
                      Placemark("<name>c</name>") + "</kml>",
                  {{{"name", "a"}, {"folder", "Trip / Day 1 / morning"}},
                   {{"name", "b"}, {"folder", "Trip"}},
                   {{"name", "c"}, {"folder", ""}}}},
        TableCase{"FolderNamedAfterItsFirstPlacemark",
                  "<kml><Folder>" + Placemark("<name>a</name>") + "<name>F</name>" + Placemark("<name>b</name>") +
                      "</Folder></kml>",
                  {{{"name", "a"}, {"folder", ""}}, {{"name", "b"}, {"folder", "F"}}}},
        TableCase{"NestedPlacemarkHasItsOwnRowAfterItsParent",
                  Kml(Placemark("<name>outer</name>" +
                                Placemark("<name>inner</name><Point><coordinates>3,4</coordinates></Point>"
                                          "<ExtendedData><Data name='k'><value>in</value></Data></ExtendedData>") +
                                "<Point><coordinates>1,2</coordinates></Point>")),
                  {{{"name", "outer"}, {"wkt", "POINT (1 2)"}, {"k", ""}},
                   {{"name", "inner"}, {"wkt", "POINT (3 4)"}, {"k", "in"}}}},
        TableCase{"AnyNamespaceAndPrefix",
                  "<k:kml xmlns:k='http://www.opengis.net/kml/2.2'><k:Folder><k:name>F</k:name><k:Placemark>"
                  "<k:name>p</k:name></k:Placemark></k:Folder></k:kml>",
                  {{{"name", "p"}, {"folder", "F"}}}},
        TableCase{"NoPlacemarks", "<a><b>text</b></a>", {}},
        TableCase{"PlacemarksInsideUpdateEditAnotherDocument",
                  "<kml xmlns='http://www.opengis.net/kml/2.2' xmlns:gx='http://www.google.com/kml/ext/2.2'>"
                  "<NetworkLinkControl><Update><targetHref>a.kml</targetHref><Change><Placemark targetId='p1'>"
                  "<name>Renamed</name></Placemark></Change><Create><Document targetId='d'>" +
                      Placemark("<name>added</name>") +
                      "</Document></Create><Delete><Placemark targetId='p2'/></Delete></Update>"
                      "</NetworkLinkControl><Document><gx:Tour><gx:Playlist><gx:AnimatedUpdate><Update><Change>" +
                      Placemark("<name>moved</name>") +
                      "</Change></Update></gx:AnimatedUpdate></gx:Playlist>"
                      "</gx:Tour>" +
                      Placemark("<name>real</name>") + "</Document></kml>",
                  {{{"name", "real"}}}},
        TableCase{
            "StylesOwnThenSharedInAnyOrder",
            Kml("<Style id='s'><IconStyle><Icon><href> pin.png </href></Icon></IconStyle><LineStyle><color>ff0000ff"
                "</color></LineStyle></Style><Style id='s'><PolyStyle><color>second</color></PolyStyle></Style>"
                "<StyleMap id='m'><Pair><key>highlight</key><styleUrl>#h</styleUrl></Pair><Pair><key>normal</key>"
                "<styleUrl>#later</styleUrl></Pair></StyleMap><StyleMap id='mm'><Pair><key>normal</key><styleUrl>#m"
                "</styleUrl></Pair></StyleMap><StyleMap id='a'><Pair><key>normal</key><styleUrl>#b</styleUrl></Pair>"
                "</StyleMap><StyleMap id='b'><Pair><key>normal</key><styleUrl>#a</styleUrl></Pair></StyleMap>" +
                Placemark("<name>shared</name><styleUrl>#s</styleUrl>") +
                Placemark("<name>own first</name><styleUrl>#s</styleUrl><Style><LineStyle><color>own</color>"
                          "</LineStyle><IconStyle/></Style>") +
                Placemark("<name>map</name><styleUrl>#mm</styleUrl>") +
                Placemark("<name>cycle</name><styleUrl>#a</styleUrl>") +
                Placemark("<name>other file</name><styleUrl>other.kml#s</styleUrl>") +
                Placemark("<name>own, shared later</name><styleUrl>#m</styleUrl><Style><LineStyle><color>o</color>"
                          "</LineStyle></Style>") +
                "<Folder><Style id='later'><PolyStyle><color>7f00ff00</color></PolyStyle></Style></Folder>"),
            {{{"name", "shared"}, {"style", "#s"}, {"icon", "pin.png"}, {"line_color", "ff0000ff"}, {"fill_color", ""}},
             {{"name", "own first"}, {"style", "#s"}, {"icon", ""}, {"line_color", "own"}, {"fill_color", ""}},
             {{"name", "map"}, {"style", "#mm"}, {"icon", ""}, {"line_color", ""}, {"fill_color", "7f00ff00"}},
             {{"name", "cycle"}, {"style", "#a"}, {"icon", ""}, {"line_color", ""}, {"fill_color", ""}},
             {{"name", "other file"}, {"style", "other.kml#s"}, {"icon", ""}, {"line_color", ""}, {"fill_color", ""}},
             {{"name", "own, shared later"}, {"line_color", "o"}, {"fill_color", "7f00ff00"}}}},
        TableCase{
            "TrackTimesAndId",
            Kml("<Placemark id='t1'><gx:Track><when>2024-05-01T10:00:00Z</when><when>2024-05-01T10:07:00Z</when>"
                "<gx:coord>1 2</gx:coord><gx:coord>1 3</gx:coord></gx:Track></Placemark>" +
                Placemark("<gx:MultiTrack><gx:Track><when> a </when><when>b</when></gx:Track><gx:Track><when>c</when>"
                          "<when>d</when></gx:Track></gx:MultiTrack>") +
                Placemark("<TimeStamp><when>t</when></TimeStamp><gx:Track><when>a</when></gx:Track>") +
                Placemark("<TimeSpan><begin>x</begin></TimeSpan><gx:Track><when>a</when><when>b</when></gx:Track>")),
            {{{"id", "t1"}, {"timestamp", ""}, {"begin", "2024-05-01T10:00:00Z"}, {"end", "2024-05-01T10:07:00Z"}},
             {{"id", ""}, {"begin", "a"}, {"end", "d"}},
             {{"timestamp", "t"}, {"begin", ""}, {"end", ""}},
             {{"begin", "x"}, {"end", ""}}}},
        TableCase{"MarkupInADescriptionIsKept",
                  Kml(Placemark("<description>Open <b class='a&amp;\"b\"'>Mon-Fri</b> only<br/>x &amp; "
                                "<i>1 &lt; 2<![CDATA[ & 3]]></i><p/></description>")),
                  {{{"description", "Open <b class=\"a&amp;&quot;b&quot;\">Mon-Fri</b> only<br/>x & "
                                    "<i>1 &lt; 2 &amp; 3</i><p/>"}}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The Well-Known Text of every geometry case, as written (not as expected), is read by GDAL, which
// GIS programs use: it takes every geometry, as the type its keyword names, with its rings closed.
TEST(PlacemarkTable, WktIsReadByAGisLibrary)
{
    // One WKT per line; empty cells are left out, as they mark geometries with no WKT, such as a
    // Model without Location or unreadable coordinates, so the script gets only text that is meant
    // to parse.
    std::string lines;
    for (const TableCase& tableCase : GeometryCases()) {
        // Each case is converted again and its written WKT collected, so a wrong expectation in a
        // case cannot hide WKT the library rejects.
        for (const auto& row : ConvertToTable(tableCase.document).rows) {
            if (!row.at("wkt").empty()) {
                lines += row.at("wkt") + "\n";
            }
        }
    }
    // The folder lives until the end of the test, so the file it writes is still there while the
    // program runs.
    const TempFolder folder;
    // python3 is run from a fixed path with the script and the written file; the program's exit
    // code carries the verdict.
    const auto run = RunProgram({"/usr/bin/python3", PLEXAROUTE_CHECK_WKT_SCRIPT}, folder.write("wkt.txt", lines));
    // Exit code 3 means the bindings could not be loaded; the test is skipped rather than failed,
    // since without them nothing was checked.
    if (run.exitCode == 3) {
        GTEST_SKIP() << "GDAL's Python bindings are missing (Debian package python3-gdal)";
    }
    // Any other nonzero code fails, with the program's standard output and error shown.
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
}

// The sixteen fixed columns come first, then one column per field in order of first appearance; a
// Data and a SimpleData of one name never share a column, and repeats within a placemark get
// numbered columns.
TEST(PlacemarkTable, ExtendedDataColumnsInOrderOfFirstAppearanceWithoutMerging)
{
    // The first placemark's Data 'name' clashes with the fixed name column and becomes 'name (2)',
    // keeping its name attribute rather than its displayName; its SimpleData 'kind' takes 'kind',
    // and the SimpleArrayData gives no column. In the second, two Data 'kind' take 'kind (2)' and
    // 'kind (3)', and the Data without name or displayName takes the column named ''.
    const WrittenTable table = ConvertToTable(
        Kml(Placemark("<name>p1</name><ExtendedData><Data name='name'><displayName>Shown</displayName><value>v1</value>"
                      "</Data><SchemaData schemaUrl='#s'><SimpleData name='kind'>k1</SimpleData><gx:SimpleArrayData "
                      "name='hr'><gx:value>1</gx:value></gx:SimpleArrayData></SchemaData></ExtendedData>") +
            Placemark("<ExtendedData><Data name='kind'><value>k2</value></Data><Data name='kind'><value>k3</value>"
                      "</Data><SchemaData><SimpleData name='kind'>k4</SimpleData></SchemaData><Data><value>unnamed"
                      "</value></Data></ExtendedData>")));
    ASSERT_TRUE(table.result) << table.result.description;
    // The fixed columns end at id, index 15, and the extra columns follow from index 16, where the
    // later tests slice the header.
    EXPECT_EQ(table.header, (std::vector<std::string>{"folder", "name",     "description", "timestamp",  "begin",
                                                      "end",    "geometry", "longitude",   "latitude",   "altitude",
                                                      "wkt",    "style",    "icon",        "line_color", "fill_color",
                                                      "id",     "name (2)", "kind",        "kind (2)",   "kind (3)",
                                                      ""}));
    ASSERT_EQ(table.rows.size(), 2u);
    // Comparing the whole map checks every column, so a stray value in any other cell fails too;
    // 'Shown' appears in no cell.
    EXPECT_EQ(table.rows[0],
              (Cells{{"folder", ""}, {"name", "p1"},     {"description", ""}, {"timestamp", ""},  {"begin", ""},
                     {"end", ""},    {"geometry", ""},   {"longitude", ""},   {"latitude", ""},   {"altitude", ""},
                     {"wkt", ""},    {"style", ""},      {"icon", ""},        {"line_color", ""}, {"fill_color", ""},
                     {"id", ""},     {"name (2)", "v1"}, {"kind", "k1"},      {"kind (2)", ""},   {"kind (3)", ""},
                     {"", ""}}));
    // The second placemark's SimpleData 'kind' lands in 'kind', the column the first placemark's
    // SimpleData claimed, although two Data 'kind' come before it in this placemark.
    EXPECT_EQ(table.rows[1].at("kind"), "k4");
    EXPECT_EQ(table.rows[1].at("kind (2)"), "k2");
    EXPECT_EQ(table.rows[1].at("kind (3)"), "k3");
    // The unnamed Data keeps its value under the empty column name.
    EXPECT_EQ(table.rows[1].at(""), "unnamed");
}

TEST(PlacemarkTable, FieldsKeepTheirColumnsWhateverTheirOrder)
{
    // A Data and a SimpleData of one name are two fields; placemarks may give their fields in any order.
    const std::string first = "<ExtendedData><Data name='a'><value>data a</value></Data><SchemaData><SimpleData "
                              "name='a'>simple a</SimpleData></SchemaData><Data name='b'><value>data b</value></Data>"
                              "</ExtendedData>";
    const std::string reordered = "<ExtendedData><SchemaData><SimpleData name='a'>simple a</SimpleData></SchemaData>"
                                  "<Data name='b'><value>data b</value></Data><Data name='a'><value>data a</value>"
                                  "</Data></ExtendedData>";
    // The first placemark assigns 'a' to the Data a, 'a (2)' to the SimpleData a and 'b' to the
    // Data b; the reordered middle one must map each field to those same columns, and the repeat
    // after it checks that nothing shifted.
    const WrittenTable table = ConvertToTable(Kml(Placemark(first) + Placemark(reordered) + Placemark(first)));
    ASSERT_TRUE(table.result) << table.result.description;
    ASSERT_EQ(table.rows.size(), 3u);
    // All three rows must read alike.
    for (const Cells& row : table.rows) {
        EXPECT_EQ(row.at("a"), "data a");
        EXPECT_EQ(row.at("a (2)"), "simple a");
        EXPECT_EQ(row.at("b"), "data b");
    }
}

TEST(PlacemarkTable, HeaderOnlyAndQuotingInBytes)
{
    // A document without placemarks still gets the sixteen fixed names, ending in CRLF as RFC 4180
    // lines do.
    EXPECT_EQ(ConvertToTable("<a/>").bytes, "folder,name,description,timestamp,begin,end,geometry,longitude,"
                                            "latitude,altitude,wkt,style,icon,line_color,fill_color,id\r\n");
    // Names with a space at an edge are quoted; Data without a value give empty cells, so the one
    // row is 18 empty cells, 17 commas, for 16 fixed and 2 extra columns.
    EXPECT_EQ(ConvertToTable(Kml(Placemark("<ExtendedData><Data name='x '/><Data name=' y'/></ExtendedData>"))).bytes,
              "folder,name,description,timestamp,begin,end,geometry,longitude,latitude,altitude,wkt,style,icon,"
              "line_color,fill_color,id,\"x \",\" y\"\r\n,,,,,,,,,,,,,,,,,\r\n");
    // With "; " as delimiter a comma needs no quotes, so "1,5" stays bare, while the quotes in the
    // name are doubled and the semicolon in ' x;y' forces quotes.
    const WrittenTable table =
        ConvertToTable(Kml(Placemark("<name>a \"b\"</name><ExtendedData><Data name=' x;y'><value>1,5</value></Data>"
                                     "</ExtendedData><Point><coordinates>1,2</coordinates></Point>")),
                       "; ");
    // Every cell after the first is preceded by the whole two-character delimiter, so empty cells
    // show as "; ; ".
    EXPECT_EQ(table.bytes, "folder; name; description; timestamp; begin; end; geometry; longitude; latitude; altitude; "
                           "wkt; style; icon; line_color; fill_color; id; \" x;y\"\r\n; \"a \"\"b\"\"\"; ; ; ; ; "
                           "Point; 1; 2; ; \"POINT (1 2)\"; ; ; ; ; ; 1,5\r\n");
}

TEST(PlacemarkTable, DelimiterCharactersOutsideAscii)
{
    // § takes two bytes in UTF-8, so the delimiter is matched as a byte sequence: the name holding
    // it is quoted, while é, also two bytes, is not.
    const WrittenTable table = ConvertToTable(Kml(Placemark("<name>a§b</name><description>é</description>")), "§");
    ASSERT_TRUE(table.result);
    // The search spans the delimiter on both sides of the quoted name and the bare é after it.
    EXPECT_NE(table.bytes.find("§\"a§b\"§é§"), std::string::npos) << table.bytes;
    // Reading back with the same delimiter restores the name with its § inside.
    EXPECT_EQ(table.rows.at(0).at("name"), "a§b");
}

TEST(PlacemarkTable, NoticeNamesTheFirstPlacemarkWithUnreadableCoordinates)
{
    // Placemarks are numbered in document order, so Outer is 2 and Inner 3; Inner's bad
    // coordinates come first in the text, but its row follows Outer's, and the notice names Outer,
    // quoting its coordinates with the surrounding whitespace trimmed, and counts Inner as the 1
    // more.
    const WrittenTable table = ConvertToTable(Kml(
        Placemark("<Point><coordinates>1,2</coordinates></Point>") +
        Placemark("<name>Outer</name>" + Placemark("<name>Inner</name><Point><coordinates>x,y</coordinates></Point>") +
                  "<LineString><coordinates>\n  1,2 3;4\n</coordinates></LineString>")));
    ASSERT_TRUE(table.result);
    EXPECT_EQ(table.result.notices,
              std::vector<std::string>{
                  "Placemark 2 (\"Outer\") has coordinates that cannot be read: \"1,2 3;4\". Its row is written with "
                  "wkt, longitude, latitude and altitude left empty. So are the rows of 1 more placemarks whose "
                  "coordinates cannot be read."});
    // A document whose coordinates all read gives no notices at all.
    EXPECT_TRUE(ConvertToTable(Kml(Placemark("<Point><coordinates>1,2</coordinates></Point>"))).result.notices.empty());
}

// The fields a description holds in its HTML, as desktop GIS programs and map-making sites write
// them, become columns after the ExtendedData columns, only when asked for.
TEST(PlacemarkTable, FieldsInDescriptionsAsColumns)
{
    // In the first placemark the single-cell row 'Well 7' and the three-cell row give no field,
    // and the row holding the nested table gives only Heat_Flow, its whitespace and line break
    // collapsed to '324 mW'; 'name' clashes with the fixed column and becomes 'name (2)'; the two
    // 'k' rows become 'k' and 'k (2)'; the row with an empty name cell is dropped. The second
    // placemark gives 'key: value' and 'key = value' pairs split by br and p, the value keeping
    // any further colon, as in 'a:b'.
    const std::string document =
        Kml(Placemark(
                "<name>gis</name><description><![CDATA[<html><head><meta charset='windows-1252'></head><body>"
                "<table><tr><td colspan='2'>Well 7</td></tr><tr><td><table><tr><th>Heat_Flow</th><td>  324\n"
                "mW</td></tr></table></td><td>outer</td></tr><tr><td>name</td><td>x &amp; y</td></tr><tr><td>Caf\u00E9"
                "</td><td>&lt;Null&gt;</td></tr><tr><td>a</td><td>b</td><td>c</td></tr><tr><td>k</td><td>1</td>"
                "</tr><tr><td>k</td><td>2</td></tr><tr><td></td><td>no name</td></tr></table></body></html>]]>"
                "</description><ExtendedData><Data name='ed'><value>e</value></Data></ExtendedData>") +
            Placemark("<description><![CDATA[<b>Depth</b> = 12 m<br>Latitude: 46.1<p>Note: a:b</p>\n]]></description>"
                      "<ExtendedData><Data name='late'><value>l</value></Data></ExtendedData>") +
            Placemark("<description>Open daily\nDepth: 3</description>") +
            Placemark("<description>" + std::string(65, 'n') + ": 1</description>") +
            Placemark("<description><table><tr><td>k</td><td>inline</td></tr></table></description>"));
    // The fourth argument turns description fields on; below, the same document is converted
    // without it.
    const WrittenTable table = ConvertToTable(document, ",", OutputEncoding::Utf8, true);
    ASSERT_TRUE(table.result) << table.result.description;
    // From index 16: each placemark's ExtendedData columns come before its description columns, so
    // 'ed' precedes Heat_Flow and 'late' precedes Depth; 'Latitude' is a column of its own beside
    // the fixed 'latitude'.
    EXPECT_EQ(std::vector<std::string>(table.header.begin() + 16, table.header.end()),
              (std::vector<std::string>{"ed", "Heat_Flow", "name (2)", "Caf\u00E9", "k", "k (2)", "late", "Depth",
                                        "Latitude", "Note"}));
    // Five rows, though the fourth placemark's 65-character name gives no column, as the header
    // above shows.
    ASSERT_EQ(table.rows.size(), 5u);
    EXPECT_EQ(table.rows[0].at("Heat_Flow"), "324 mW");
    EXPECT_EQ(table.rows[0].at("name (2)"), "x & y");
    // References are resolved, so '&lt;Null&gt;' reads as '<Null>'.
    EXPECT_EQ(table.rows[0].at("Caf\u00E9"), "<Null>");
    EXPECT_EQ(table.rows[0].at("k"), "1");
    EXPECT_EQ(table.rows[0].at("k (2)"), "2");
    EXPECT_EQ(table.rows[1].at("Depth"), "12 m");
    EXPECT_EQ(table.rows[1].at("Latitude"), "46.1");
    EXPECT_EQ(table.rows[1].at("Note"), "a:b");
    // The third placemark's plain-text description gives no Depth, though it holds 'Depth: 3'.
    EXPECT_EQ(table.rows[2].at("Depth"), "");
    // The fifth placemark gives its table as XML elements rather than CDATA, and its 'k' still
    // fills the existing 'k' column.
    EXPECT_EQ(table.rows[4].at("k"), "inline");
    // The description cell keeps the whole HTML as written.
    EXPECT_EQ(table.rows[0].at("description").substr(0, 12), "<html><head>");

    // Without the flag only 'ed' and 'late' join the sixteen fixed columns: 18.
    EXPECT_EQ(ConvertToTable(document).header.size(), 18u) << "off unless asked for";
}

TEST(PlacemarkTable, NoticesOfPolygonsThatCannotBeRead)
{
    // Gives only the notices of a converted body.
    const auto notices = [](const std::string& body) { return ConvertToTable(Kml(body)).result.notices; };
    // Park's ring '0,0 1,1' has two points, three once closed, fewer than four; '0,0 1,1 0,0' has
    // three. The notice names the first such placemark and counts the rest whatever their cause,
    // so the fifth, with no outer boundary, is among the 2 more while the reason given is Park's.
    EXPECT_EQ(notices(Placemark("<Point><coordinates>1,2</coordinates></Point>") +
                      Placemark("<name>Park</name>" + Polygon("0,0 1,1")) + Placemark(Polygon("0,0 1,0 1,1 0,0")) +
                      Placemark(Polygon("0,0 1,1 0,0")) +
                      Placemark("<Polygon><innerBoundaryIs><LinearRing><coordinates>0,0 1,0 1,1 0,0</coordinates>"
                                "</LinearRing></innerBoundaryIs></Polygon>")),
              std::vector<std::string>{"Placemark 2 (\"Park\") and 2 more: a polygon cannot be read (a ring has fewer "
                                       "than four points); their geometry cells are left empty."});
    // Alone, the missing outer boundary is given as the reason, with the singular 'its'.
    EXPECT_EQ(notices(Placemark("<Polygon><innerBoundaryIs><LinearRing><coordinates>0,0 1,0 1,1 0,0</coordinates>"
                                "</LinearRing></innerBoundaryIs></Polygon>")),
              std::vector<std::string>{"Placemark 1: a polygon cannot be read (it has no outer boundary); its "
                                       "geometry cells are left empty."});
}

// Spreadsheet programs cut cells at 32,767 characters, not bytes.
TEST(PlacemarkTable, NoticeOfCellsTooLongForASpreadsheet)
{
    // Each tuple becomes '10.12345 20.12345', 17 characters, joined by ', ': 2000 × 17 + 1999 × 2
    // = 37998, and 'LINESTRING (' and ')' bring it to the 38011 checked below.
    std::string line;
    for (int i = 0; i < 2000; ++i) {
        line += "10.12345,20.12345 "; // 17 characters in wkt, and ", "
    }
    // 20000 é are 40000 bytes but 20000 characters, under the limit, so the description gets no
    // notice: length is counted in characters.
    std::string twoByteCharacters;
    for (int i = 0; i < 20000; ++i) {
        twoByteCharacters += "\u00E9";
    }
    // Used twice, which the notice counts as 2 rows.
    const std::string longLine = Placemark("<LineString><coordinates>" + line + "</coordinates></LineString>");
    // 32768 characters is one over the limit, giving the single notes notice.
    const WrittenTable table =
        ConvertToTable(Kml(longLine + Placemark("<description>" + twoByteCharacters + "</description>") + longLine +
                           Placemark("<ExtendedData><Data name='notes'><value>" + std::string(32768, 'n') +
                                     "</value></Data></ExtendedData>")));
    ASSERT_TRUE(table.result);
    EXPECT_EQ(table.rows.at(0).at("wkt").size(), 38011u);
    // Notices are grouped per column and count rows, with 'row has' for one.
    EXPECT_EQ(table.result.notices,
              (std::vector<std::string>{
                  "2 rows have a wkt cell longer than 32,767 characters; spreadsheet programs cut such cells.",
                  "1 row has a notes cell longer than 32,767 characters; spreadsheet programs cut such cells."}));
}

TEST(PlacemarkTable, NoticeOfADocumentWithoutPlacemarks)
{
    // A document that parses but holds no placemarks succeeds with only the header and one notice.
    const WrittenTable table = ConvertToTable("<rss><channel><title>t</title></channel></rss>");
    ASSERT_TRUE(table.result);
    EXPECT_EQ(table.bytes, "folder,name,description,timestamp,begin,end,geometry,longitude,latitude,altitude,wkt,"
                           "style,icon,line_color,fill_color,id\r\n");
    EXPECT_EQ(table.result.notices, std::vector<std::string>{"No placemarks."});
}

// A Data without a name is named by its displayName, written before or after its value.
TEST(PlacemarkTable, UnnamedDataTakesItsDisplayName)
{
    // The first Data takes 'Depth' from its displayName; the second, with name='', takes its
    // displayName given after the value, trimmed, collides and becomes 'Depth (2)'; the named Data
    // keeps 'n' and ignores its displayName.
    const WrittenTable table = ConvertToTable(
        Kml(Placemark("<ExtendedData><Data><displayName>Depth</displayName><value>4</value></Data><Data name=''>"
                      "<value>5</value><displayName> Depth </displayName></Data><Data name='n'><displayName>N"
                      "</displayName><value>6</value></Data></ExtendedData>") +
            Placemark("<ExtendedData><Data><displayName>Depth</displayName><value>7</value></Data></ExtendedData>")));
    ASSERT_TRUE(table.result);
    EXPECT_EQ(std::vector<std::string>(table.header.begin() + 16, table.header.end()),
              (std::vector<std::string>{"Depth", "Depth (2)", "n"}));
    EXPECT_EQ(table.rows.at(0).at("Depth"), "4");
    EXPECT_EQ(table.rows.at(0).at("Depth (2)"), "5");
    EXPECT_EQ(table.rows.at(0).at("n"), "6");
    // In the second placemark the only unnamed Depth is its first, so it fills 'Depth' and leaves
    // 'Depth (2)' empty.
    EXPECT_EQ(table.rows.at(1).at("Depth"), "7");
    EXPECT_EQ(table.rows.at(1).at("Depth (2)"), "");
}

TEST(PlacemarkTable, EncodingsOfTheTable)
{
    // ü and € both exist in windows-1252, so this conversion succeeds.
    const std::string document = Kml(Placemark("<name>Zürich €</name>"));
    const WrittenTable windows1252 = ConvertToTable(document, ",", OutputEncoding::Windows1252);
    // The match starts at the header's CRLF and the empty folder cell, so it finds the name as the
    // second cell of the first row, each character one byte.
    EXPECT_NE(windows1252.bytes.find("\r\n,Z\xFCrich \x80,"), std::string::npos);
    // UTF-8 with BOM puts the three BOM bytes before the header.
    const WrittenTable withBom = ConvertToTable(document, ",", OutputEncoding::Utf8Bom);
    EXPECT_TRUE(withBom.bytes.starts_with("\xEF\xBB\xBF"
                                          "folder,name,"));

    // The header is written in the encoding too.
    const WrittenTable header = ConvertToTable(Kml(Placemark("<ExtendedData><Data name='\u4E2D'/></ExtendedData>")),
                                               ",", OutputEncoding::Windows1252);
    EXPECT_EQ(header.result.status, ConversionStatus::WriteError);
    // The description names the character, its code point and the output line it comes from, here
    // the first, the header.
    EXPECT_EQ(header.result.description,
              "The character \"\u4E2D\" (U+4E2D) cannot be written in windows-1252; choose UTF-8 to write it. It "
              "comes from output line 1: folder,name,description,timestamp,begin,end,geometry,longitude,latitude,"
              "altitude,wkt,style,icon,line_color,fill_color,id,\u4E2D");
    // Nothing reaches the sink, not even the columns before the failing one.
    EXPECT_EQ(header.bytes, "");
}

// More rows than the spool keeps in memory, a column that first appears after them.
std::string ManyPlacemarks()
{
    // 30000 rows, each with a 200-character description, all pointing at a style defined after
    // them.
    std::string body;
    const std::string description(200, 'd');
    for (int i = 0; i < 30000; ++i) {
        body += Placemark("<name>p" + std::to_string(i) + "</name><styleUrl>#late</styleUrl><description>" +
                          description + "</description><ExtendedData><Data name='a'><value>" + std::to_string(i) +
                          "</value></Data></ExtendedData>");
    }
    // The last placemark brings the column 'late', after all earlier rows have been spooled.
    body += Placemark("<ExtendedData><Data name='late'><value>last</value></Data></ExtendedData>");
    // The Style 'late' is defined last, after every placemark that uses it.
    return Kml(body + "<Style id='late'><IconStyle><Icon><href>late.png</href></Icon></IconStyle></Style>");
}

// Rows beyond what the spool keeps in memory go through its temporary file; a column that first
// appears after them still gets an empty cell in every earlier row, and a style defined after them
// still gives them its cells.
TEST(PlacemarkTable, ManyRowsAndALateColumn)
{
    // 30000 placemarks plus the one with 'late': 30001 rows.
    const WrittenTable table = ConvertToTable(ManyPlacemarks());
    ASSERT_TRUE(table.result);
    ASSERT_EQ(table.rows.size(), 30001u);
    // First, middle and last of the spooled rows.
    for (const int i : {0, 12345, 29999}) {
        EXPECT_EQ(table.rows[i].at("name"), std::string("p").append(std::to_string(i)));
        EXPECT_EQ(table.rows[i].at("a"), std::to_string(i));
        // Each earlier row gets an empty 'late' cell, so rows read from the spool are widened to
        // the final header.
        EXPECT_EQ(table.rows[i].at("late"), "");
        // The icon comes from the style defined after the rows.
        EXPECT_EQ(table.rows[i].at("icon"), "late.png");
    }
    EXPECT_EQ(table.rows.back().at("late"), "last");
}

TEST(PlacemarkTable, SpoolThatCannotBeWrittenFailsTheFile)
{
    // TMPDIR is saved, pointed at a folder that does not exist, and restored straight after the
    // conversion, unset again if it was unset, so that later tests see it unchanged.
    const char* const saved = std::getenv("TMPDIR");
    const std::string savedValue = saved ? saved : "";
    setenv("TMPDIR", "/nonexistent/folder", 1);
    const WrittenTable table = ConvertToTable(ManyPlacemarks());
    saved ? setenv("TMPDIR", savedValue.c_str(), 1) : unsetenv("TMPDIR");
    // A spool that cannot be created fails the whole file with a WriteError, and nothing is
    // written.
    EXPECT_EQ(table.result.status, ConversionStatus::WriteError);
    EXPECT_EQ(table.result.description, "Cannot create a temporary file: No such file or directory");
    EXPECT_EQ(table.bytes, "");
}

// Geometries nest as deep as a document does; writing them must not take stack for each level.
TEST(PlacemarkTable, DeeplyNestedGeometryCollection)
{
    // 200000 levels of MultiGeometry.
    constexpr int kDepth = 200000;
    std::string open, close;
    for (int i = 0; i < kDepth; ++i) {
        open += "<MultiGeometry>";
        close += "</MultiGeometry>";
    }
    const WrittenTable table = ConvertToTable(
        Kml(Placemark(open +
                      "<Point><coordinates>1,2</coordinates></Point><LineString><coordinates>1,2 3,4</coordinates>"
                      "</LineString>" +
                      close)));
    ASSERT_TRUE(table.result) << table.result.description;
    // Every level holds only the next, so each stays a GEOMETRYCOLLECTION; the innermost holds a
    // point and a line string and stays one too.
    std::string expected;
    for (int i = 0; i < kDepth; ++i) {
        expected += "GEOMETRYCOLLECTION (";
    }
    expected += "POINT (1 2), LINESTRING (1 2, 3 4)" + std::string(kDepth, ')');
    // EXPECT_TRUE with == rather than EXPECT_EQ, so a mismatch does not print both strings of
    // several megabytes.
    EXPECT_TRUE(table.rows.at(0).at("wkt") == expected);
}

// A CDATA section over libxml2's size limit makes the document be read a second time; the rows of
// the first reading must not stay.
TEST(PlacemarkTable, SecondReadingStartsTheTableAfresh)
{
    // 11 << 20 is 11534336 bytes of CDATA.
    const std::string value(11 << 20, 'c');
    const WrittenTable table = ConvertToTable(
        Kml(Placemark("<name>before</name>") + Placemark("<description><![CDATA[" + value + "]]></description>")));
    ASSERT_TRUE(table.result) << table.result.description;
    // Two rows, not three: a row kept from the first reading would repeat 'before'.
    ASSERT_EQ(table.rows.size(), 2u);
    EXPECT_EQ(table.rows[0].at("name"), "before");
    // Compared with == so a mismatch does not print the whole value.
    EXPECT_TRUE(table.rows[1].at("description") == value);
}

TEST(PlacemarkTable, FailedParseWritesNothing)
{
    FailingByteSink output(1 << 20);
    // The second Placemark is never closed, so parsing fails after the first has been read in
    // full.
    MemorySource input("<kml><Placemark><name>a</name></Placemark><Placemark></kml>");
    // descriptionFields is left to its default.
    const ConversionResult result = WriteTable(input, output, {",", OutputEncoding::Utf8, OutputFormat::Table});
    EXPECT_EQ(result.status, ConversionStatus::ParseError);
    // No bytes reach the sink, and it is never committed.
    EXPECT_EQ(output.written(), "");
    EXPECT_FALSE(output.committed());
}

// A placemark inside another waits for the outer one's row, with its record; at most 10,000 wait at
// once, whether nested in one another or side by side inside one, while any number may follow one
// another.
TEST(PlacemarkTable, PlacemarksInsidePlacemarksAreBounded)
{
    const auto repeat = [](const std::string& text, int times) {
        std::string out;
        for (int i = 0; i < times; ++i) {
            out += text;
        }
        return out;
    };
    // depth placemarks, each inside the one before, all open at once.
    const auto nested = [&](int depth) {
        return Kml(repeat("<Placemark><name>n</name>", depth) + repeat("</Placemark>", depth));
    };
    // One outer placemark holding count - 1 empty siblings, count placemarks in all.
    const auto inside = [&](int count) { return Kml(Placemark(repeat(Placemark(""), count - 1))); };
    const std::string refusal = "More than 10000 placemarks lie inside placemarks still open";
    // For both shapes 10000 placemarks in all are converted and 10001 are refused with this
    // description.
    EXPECT_EQ(ConvertToTable(nested(10000)).rows.size(), 10000u);
    EXPECT_EQ(ConvertToTable(nested(10001)).result.description, refusal);
    EXPECT_EQ(ConvertToTable(inside(10000)).rows.size(), 10000u);
    EXPECT_EQ(ConvertToTable(inside(10001)).result.description, refusal);
    // 20000 placemarks one after another are never open together, so no limit applies.
    EXPECT_EQ(ConvertToTable(Kml(repeat(Placemark(""), 20000))).rows.size(), 20000u);
}

} // namespace
