// SPDX-License-Identifier: MIT
// The tables of the sample files against a second reading of the same files: libxml2's tree, walked
// here with the rules of the table written out again, independently of the streaming engine.
#include "convert_file.h"
#include "csv_reader.h"
#include "temp_folder.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

using namespace plexaroute;
using plexaroute::testing::ReadCsv;
using plexaroute::testing::ReadFile;
using plexaroute::testing::TempFolder;

namespace {

using Row = std::vector<std::string>;

std::string_view Name(const xmlNode* node)
{
    return reinterpret_cast<const char*>(node->name);
}

// Collects only element children, so text, comments and CDATA between them are skipped; an empty
// name keeps every element, and any other name keeps only elements whose local name matches.
std::vector<xmlNode*> Children(const xmlNode* node, std::string_view name = {})
{
    std::vector<xmlNode*> children;
    for (xmlNode* child = node->children; child; child = child->next) {
        if (child->type == XML_ELEMENT_NODE && (name.empty() || Name(child) == name)) {
            children.push_back(child);
        }
    }
    return children;
}

// Returns null when no element child has the name, which Path relies on to end a walk early.
xmlNode* FirstChild(const xmlNode* node, std::string_view name)
{
    const std::vector<xmlNode*> children = Children(node, name);
    return children.empty() ? nullptr : children.front();
}

// Strips spaces, tabs, carriage returns and line feeds from both ends, so "  a b \n" gives "a b";
// text made only of those characters gives an empty string.
std::string Trim(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    return first == std::string::npos ? "" : text.substr(first, text.find_last_not_of(" \t\r\n") + 1 - first);
}

// The element's own text and CDATA, trimmed; empty for no element.
std::string OwnText(const xmlNode* node)
{
    std::string text;
    // A null node skips the loop, so a missing element reads as empty text.
    for (const xmlNode* child = node ? node->children : nullptr; child; child = child->next) {
        if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) {
            // Text and CDATA pieces are joined in document order before trimming, so text split
            // around a CDATA section reads as one value.
            text += reinterpret_cast<const char*>(child->content);
        }
    }
    return Trim(text);
}

// Steps to the first child of each name in turn, for example {"TimeSpan", "begin"}; once a step
// finds nothing the node stays null and the result is empty.
std::string Path(const xmlNode* node, std::initializer_list<std::string_view> names)
{
    for (const std::string_view name : names) {
        node = node ? FirstChild(node, name) : nullptr;
    }
    return OwnText(node);
}

// A geometry read from the tree: a keyword and either tuples or parts.
struct Shape
{
    std::string keyword;
    // Coordinates are kept as the file's text, so cells can be compared with exactly what was
    // written.
    std::vector<Row> tuples;
    // Polygon rings and collection members; a shape has either tuples or parts, depending on its
    // keyword.
    std::vector<Shape> parts;
    bool tagged = true; // parts of a polygon or multi-track are bare lists
};

// A number as Well-Known Text readers take it: no '+', no zeros before the integer part's first digit.
std::string Plain(std::string number)
{
    // Expects a non-empty number. For example "+007.50" loses its '+', then leading zeros, giving
    // "7.50", and "-.5" becomes "-0.5"; trailing zeros are kept.
    std::string sign = number[0] == '-' ? "-" : "";
    number.erase(0, number[0] == '-' || number[0] == '+' ? 1 : 0);
    // Zeros are removed only while a digit follows, so "0.5" and a lone "0" keep their zero.
    while (number.size() > 1 && number[0] == '0' && std::isdigit(static_cast<unsigned char>(number[1]))) {
        number.erase(0, 1);
    }
    return sign + (number[0] == '.' ? "0" : "") + number;
}

// Appends the first tuple when the ring does not end where it starts; rings of zero or one tuple
// are left as they are.
void CloseRing(std::vector<Row>& ring)
{
    const auto values = [](const Row& tuple) {
        std::vector<double> numbers;
        for (const std::string& number : tuple) {
            // The comparison is numeric, so "1.0,2" and "1,2" count as the same point and add no
            // closing tuple.
            numbers.push_back(std::stod(number));
        }
        return numbers;
    };
    if (ring.size() > 1 && values(ring.front()) != values(ring.back())) {
        ring.push_back(ring.front());
    }
}

// Whitespace separates tuples and commas separate numbers, so "1,2,3 4,5" gives {"1","2","3"} and
// {"4","5"}.
std::vector<Row> TuplesOf(const std::string& coordinates)
{
    std::vector<Row> tuples;
    std::istringstream words(coordinates);
    for (std::string word; words >> word;) {
        Row tuple;
        std::istringstream numbers(word);
        for (std::string number; std::getline(numbers, number, ',');) {
            tuple.push_back(number);
        }
        tuples.push_back(tuple);
    }
    return tuples;
}

// Flattens nested collections and MULTI shapes depth-first, keeping only their leaf shapes in
// order.
void AllParts(const Shape& shape, std::vector<Shape>& parts)
{
    for (const Shape& part : shape.parts) {
        if (part.keyword == "GEOMETRYCOLLECTION" || part.keyword.starts_with("MULTI")) {
            AllParts(part, parts);
        } else {
            parts.push_back(part);
        }
    }
}

// A collection whose parts, nested collections flattened, are of one kind is a MULTI of that kind.
void OneKindAsMulti(Shape& shape)
{
    std::vector<Shape> parts;
    AllParts(shape, parts);
    // An empty collection, or one whose flattened leaves differ in kind, stays a
    // GEOMETRYCOLLECTION with its nested parts.
    if (parts.empty() ||
        std::any_of(parts.begin(), parts.end(), [&](const Shape& part) { return part.keyword != parts[0].keyword; })) {
        return;
    }
    shape.keyword = "MULTI" + parts[0].keyword;
    for (Shape& part : parts) {
        // Untagged parts print without a keyword, so two points give "MULTIPOINT ((1 2), (3 4))"
        // rather than repeating POINT in each part.
        part.tagged = false;
    }
    shape.parts = parts;
}

// Elements that are not a known geometry leave the keyword empty, which RowOf uses to skip them; a
// LinearRing reads as a LINESTRING.
Shape ShapeOf(const xmlNode* node)
{
    const std::string_view name = Name(node);
    Shape shape;
    if (name == "Point" || name == "LineString" || name == "LinearRing") {
        shape.keyword = name == "Point" ? "POINT" : "LINESTRING";
        shape.tuples = TuplesOf(Path(node, {"coordinates"}));
    } else if (name == "Track") {
        shape.keyword = "LINESTRING";
        for (const xmlNode* coord : Children(node, "coord")) {
            // Track coordinates separate their numbers with spaces, unlike the commas used in
            // coordinates elements.
            std::istringstream numbers(OwnText(coord));
            Row tuple;
            for (std::string number; numbers >> number;) {
                tuple.push_back(number);
            }
            shape.tuples.push_back(tuple);
        }
    } else if (name == "Polygon") {
        shape.keyword = "POLYGON";
        for (const char* boundary : {"outerBoundaryIs", "innerBoundaryIs"}) {
            for (const xmlNode* ring : Children(node, boundary)) {
                Shape part = ShapeOf(FirstChild(ring, "LinearRing"));
                // Rings print as bare lists inside POLYGON (...).
                part.tagged = false;
                // Rings are closed here, before RowOf checks how many points each one has.
                CloseRing(part.tuples);
                shape.parts.push_back(part);
            }
        }
    } else if (name == "MultiGeometry") {
        shape.keyword = "GEOMETRYCOLLECTION";
        for (const xmlNode* member : Children(node)) {
            shape.parts.push_back(ShapeOf(member));
        }
        OneKindAsMulti(shape);
    }
    return shape;
}

// Depth-first: a shape's own tuples come first, then those of each part in order.
void AllTuples(const Shape& shape, std::vector<Row>& tuples)
{
    tuples.insert(tuples.end(), shape.tuples.begin(), shape.tuples.end());
    for (const Shape& part : shape.parts) {
        AllTuples(part, tuples);
    }
}

// The EMPTY test looks at every nested tuple, so a collection whose members are all empty prints
// "GEOMETRYCOLLECTION EMPTY". Only a tagged shape gets the Z marker; z applies to the whole
// geometry, for example "POINT Z (1 2 3)".
std::string Wkt(const Shape& shape, bool z)
{
    std::vector<Row> tuples;
    AllTuples(shape, tuples);
    std::string text = shape.tagged ? shape.keyword + " " : "";
    if (tuples.empty()) {
        return text + "EMPTY";
    }
    text += z && shape.tagged ? "Z (" : "(";
    for (std::size_t i = 0; i < shape.tuples.size(); ++i) {
        const Row& tuple = shape.tuples[i];
        // The caller sets z only when every tuple has three numbers, so tuple[2] is read only
        // then.
        text += (i ? ", " : "") + Plain(tuple[0]) + " " + Plain(tuple[1]) + (z ? " " + Plain(tuple[2]) : "");
    }
    for (std::size_t i = 0; i < shape.parts.size(); ++i) {
        text += (i ? ", " : "") + Wkt(shape.parts[i], z);
    }
    return text + ")";
}

// The table's columns after the fixed ones, keyed by kind, name and occurrence in a placemark.
class FieldColumns
{
public:
    // The same kind, name and occurrence always map to the same column across placemarks. A new
    // key whose name is already a header gets a suffix: a Data field called "name" becomes "name
    // (2)", because "name" is a fixed header, and a second "name" field in one placemark becomes
    // "name (3)".
    std::size_t column(char kind, const std::string& name, int occurrence)
    {
        const auto key = std::make_tuple(kind, name, occurrence);
        if (!m_columns.contains(key)) {
            std::string header = name;
            for (int n = 2; std::find(headers.begin(), headers.end(), header) != headers.end(); ++n) {
                header = name + " (" + std::to_string(n) + ")";
            }
            m_columns[key] = headers.size();
            headers.push_back(header);
        }
        return m_columns[key];
    }

    // RowOf writes to these by position: 6 is geometry, 7 to 9 are longitude, latitude and
    // altitude, and 10 is wkt.
    Row headers = {"folder",   "name",     "description", "timestamp", "begin", "end",        "geometry",   "longitude",
                   "latitude", "altitude", "wkt",         "style",     "icon",  "line_color", "fill_color", "id"};

private:
    std::map<std::tuple<char, std::string, int>, std::size_t> m_columns;
};

// Walks up through element ancestors only, gathering the names of named Document and Folder
// elements from the outermost in, so a "Trip" document holding a "Day 1" folder gives "Trip / Day
// 1".
std::string FolderOf(const xmlNode* placemark)
{
    std::vector<std::string> names;
    for (const xmlNode* node = placemark->parent; node && node->type == XML_ELEMENT_NODE; node = node->parent) {
        if ((Name(node) == "Document" || Name(node) == "Folder") && !Path(node, {"name"}).empty()) {
            names.insert(names.begin(), Path(node, {"name"}));
        }
    }
    std::string folder;
    for (const std::string& name : names) {
        folder += (folder.empty() ? "" : " / ") + name;
    }
    return folder;
}

// xmlGetProp returns an allocated copy, which is freed once it has been copied into the string; a
// missing attribute reads as empty.
std::string Attribute(const xmlNode* node, const char* name)
{
    xmlChar* attribute = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    const std::string value = attribute ? reinterpret_cast<const char*>(attribute) : "";
    xmlFree(attribute);
    return value;
}

// The shared styles and style maps of a document by id, the first definition of an id counting.
using SharedStyles = std::map<std::string, const xmlNode*>;

// Descends only into Document and Folder, so a style inside a placemark is never shared.
// try_emplace keeps the first element seen for each id.
void CollectStyles(const xmlNode* node, SharedStyles& styles)
{
    for (const xmlNode* child : Children(node)) {
        if (Name(child) == "Style" || Name(child) == "StyleMap") {
            styles.try_emplace(Attribute(child, "id"), child);
        } else if (Name(child) == "Document" || Name(child) == "Folder") {
            CollectStyles(child, styles);
        }
    }
}

// The icon, line colour and fill colour of a placemark: its own style's, else its shared style's.
Row StyleCells(const xmlNode* placemark, const SharedStyles& styles)
{
    std::string url = Path(placemark, {"styleUrl"});
    const xmlNode* shared = nullptr;
    // Follows "#id" links for at most 8 steps, which ends cycles between style maps. A StyleMap
    // hands on the styleUrl of its last "normal" pair, and reaching a Style stops the loop. A
    // chain that ends at a map, a missing id or a URL that does not start with '#' leaves no
    // shared style. For example "#m" leads to StyleMap m, whose normal pair is "#s", which leads
    // to Style s.
    for (int step = 0; step < 8 && url.starts_with('#') && styles.contains(url.substr(1)); ++step) {
        shared = styles.at(url.substr(1));
        if (Name(shared) == "Style") {
            break;
        }
        url.clear();
        for (const xmlNode* pair : Children(shared, "Pair")) {
            url = Path(pair, {"key"}) == "normal" ? Path(pair, {"styleUrl"}) : url;
        }
        shared = nullptr;
    }
    // Each sub-style from the placemark's own Style when that has it, else from the shared one.
    const xmlNode* own = FirstChild(placemark, "Style");
    const auto cell = [&](const char* subStyle, std::initializer_list<std::string_view> path) {
        // The placemark's own style is used only for the sub-styles it actually contains, so a
        // Style holding only a LineStyle still takes its icon from the shared style.
        const xmlNode* style = own && FirstChild(own, subStyle) ? own : shared;
        return style ? Path(style, path) : std::string();
    };
    return {cell("IconStyle", {"IconStyle", "Icon", "href"}), cell("LineStyle", {"LineStyle", "color"}),
            cell("PolyStyle", {"PolyStyle", "color"})};
}

// The first and the last `when` of the placemark's tracks.
std::pair<std::string, std::string> TrackTimes(const xmlNode* node)
{
    // Searches every descendant. A when counts only when its parent is a Track; the first
    // non-empty one found in document order becomes the start and the last one the end.
    std::pair<std::string, std::string> times;
    for (const xmlNode* child : Children(node)) {
        if (Name(child) == "when" && Name(node) == "Track") {
            times.first = times.first.empty() ? OwnText(child) : times.first;
            times.second = OwnText(child);
        }
        const auto inner = TrackTimes(child);
        times.first = times.first.empty() ? inner.first : times.first;
        times.second = inner.second.empty() ? times.second : inner.second;
    }
    return times;
}

Row RowOf(const xmlNode* placemark, FieldColumns& columns, const SharedStyles& styles)
{
    // When a TimeStamp or TimeSpan is present, begin and end come only from the TimeSpan, so a
    // TimeStamp alone leaves them empty even if there are tracks.
    const bool timed = FirstChild(placemark, "TimeStamp") || FirstChild(placemark, "TimeSpan");
    const auto trackTimes = TrackTimes(placemark);
    const Row style = StyleCells(placemark, styles);
    Row row = {FolderOf(placemark),
               Path(placemark, {"name"}),
               Path(placemark, {"description"}),
               Path(placemark, {"TimeStamp", "when"}),
               timed ? Path(placemark, {"TimeSpan", "begin"}) : trackTimes.first,
               timed ? Path(placemark, {"TimeSpan", "end"}) : trackTimes.second,
               "",
               "",
               "",
               "",
               "",
               Path(placemark, {"styleUrl"}),
               style[0],
               style[1],
               style[2],
               Attribute(placemark, "id")};
    // Only the first child that is a recognised geometry fills the geometry cells, because of the
    // break below.
    for (const xmlNode* child : Children(placemark)) {
        const Shape shape = ShapeOf(child);
        if (shape.keyword.empty()) {
            continue;
        }
        std::vector<Row> tuples;
        AllTuples(shape, tuples);
        // Altitude is kept only if every tuple has exactly three numbers; a mix of two and three
        // numbers drops it from the whole WKT.
        const bool z =
            !tuples.empty() && std::all_of(tuples.begin(), tuples.end(), [](const Row& t) { return t.size() == 3; });
        row[6] = Name(child);
        row[10] = Wkt(shape, z);
        // A top-level POLYGON with any ring of fewer than 4 points after closing gets an empty WKT
        // cell; MULTIPOLYGON parts are not checked here.
        row[10] = shape.keyword == "POLYGON" && std::any_of(shape.parts.begin(), shape.parts.end(),
                                                            [](const Shape& ring) { return ring.tuples.size() < 4; })
                      ? ""
                      : row[10];
        // Longitude, latitude and altitude come from the first tuple as written, without Plain's
        // normalising.
        if (Name(child) == "Point") {
            row[7] = tuples[0][0];
            row[8] = tuples[0][1];
            row[9] = tuples[0].size() == 3 ? tuples[0][2] : "";
        }
        break;
    }
    // Counts are kept per placemark, so a field name repeated within one placemark gets its own
    // column for each repeat.
    std::map<std::pair<char, std::string>, int> occurrences;
    const auto set = [&](char kind, const xmlNode* field, const std::string& value) {
        // Uses the name attribute, falling back to the displayName child's text.
        const std::string name =
            Attribute(field, "name").empty() ? Path(field, {"displayName"}) : Attribute(field, "name");
        const std::size_t column = columns.column(kind, name, ++occurrences[{kind, name}]);
        // The row grows to reach the column; the test pads shorter rows later.
        row.resize(std::max(row.size(), column + 1));
        row[column] = value;
    };
    // Data fields take their value child and SimpleData fields their own text; the kinds 'D' and
    // 'S' keep same-named fields of the two sorts in separate columns.
    for (const xmlNode* extended : Children(placemark, "ExtendedData")) {
        for (const xmlNode* field : Children(extended)) {
            if (Name(field) == "Data") {
                set('D', field, Path(field, {"value"}));
            }
            for (const xmlNode* simple :
                 Name(field) == "SchemaData" ? Children(field, "SimpleData") : std::vector<xmlNode*>{}) {
                set('S', simple, OwnText(simple));
            }
        }
    }
    return row;
}

// Rows follow document order, and the recursion also enters placemarks. Update subtrees are
// skipped.
void CollectRows(const xmlNode* node, FieldColumns& columns, const SharedStyles& styles, std::vector<Row>& rows)
{
    for (const xmlNode* child : Children(node)) {
        if (Name(child) == "Update") {
            continue; // its placemarks edit another document's
        }
        if (Name(child) == "Placemark") {
            rows.push_back(RowOf(child, columns, styles));
        }
        CollectRows(child, columns, styles, rows);
    }
}

// The notices of cells longer than spreadsheet programs take: 32,767 characters, counted in UTF-8.
std::vector<std::string> LongCellNotices(const std::vector<Row>& rows, const Row& headers)
{
    // One notice per column, in header order. Characters are counted as bytes that are not UTF-8
    // continuation bytes (10xxxxxx), so the two-byte "é" counts once.
    std::vector<std::string> notices;
    for (std::size_t c = 0; c < headers.size(); ++c) {
        const auto isLong = [c](const Row& row) {
            return c < row.size() && std::count_if(row[c].begin(), row[c].end(), [](char byte) {
                                         return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
                                     }) > 32767;
        };
        if (const auto count = std::count_if(rows.begin(), rows.end(), isLong); count > 0) {
            notices.push_back(std::to_string(count) + (count == 1 ? " row has a " : " rows have a ") + headers[c] +
                              " cell longer than 32,767 characters; spreadsheet programs cut such cells.");
        }
    }
    return notices;
}

class SampleTables : public ::testing::TestWithParam<std::string>
{
};

TEST_P(SampleTables, MatchASecondReadingOfTheFile)
{
    const std::string input = std::string(PLEXAROUTE_SAMPLE_DATA_DIR) + "/" + GetParam();
    // From memory: the engine lets libxml2 load no file by itself.
    const std::string content = ReadFile(input);
    xmlDoc* document =
        xmlReadMemory(content.data(), static_cast<int>(content.size()), nullptr, nullptr, XML_PARSE_NONET);
    ASSERT_NE(document, nullptr);
    FieldColumns columns;
    std::vector<Row> expected;
    SharedStyles styles;
    // Styles must be gathered before rows, because RowOf resolves styleUrls against the whole
    // document. CollectRows also grows the headers, which must be complete before the table is
    // compared.
    CollectStyles(xmlDocGetRootElement(document), styles);
    CollectRows(xmlDocGetRootElement(document), columns, styles, expected);
    // The expected rows hold their own strings, so the tree can be freed here.
    xmlFreeDoc(document);

    TempFolder folder;
    const ConversionResult result =
        ConvertFile(input, folder.file("out.csv"), {";", OutputEncoding::Utf8, OutputFormat::Table});
    ASSERT_TRUE(result) << result.description;
    // Notices must match in content and in order.
    EXPECT_EQ(result.notices, LongCellNotices(expected, columns.headers));
    const auto table = ReadCsv(ReadFile(folder.file("out.csv")), ";");
    ASSERT_EQ(table.fault, "");
    // The table is one header row plus one row per placemark.
    ASSERT_EQ(table.rows.size(), expected.size() + 1);
    EXPECT_EQ(table.rows[0], columns.headers);
    for (std::size_t r = 0; r < expected.size(); ++r) {
        // Rows whose placemarks lack later fields stop short, so they are padded with empty cells
        // to the full header count.
        expected[r].resize(columns.headers.size());
        for (std::size_t c = 0; c < columns.headers.size(); ++c) {
            // at(c) makes a row from the converter that is shorter than the headers fail the test
            // instead of reading past its end.
            EXPECT_EQ(table.rows[r + 1].at(c), expected[r][c]) << "placemark " << r + 1 << ", " << columns.headers[c];
        }
    }
}

// Only .kml files are used, sorted so the instantiated tests come out in a fixed order.
std::vector<std::string> SampleFiles()
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(PLEXAROUTE_SAMPLE_DATA_DIR)) {
        if (entry.path().extension() == ".kml") {
            names.push_back(entry.path().filename().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The test name is the file name up to its first '.', with hyphens turned into underscores,
// because test names accept only letters, digits and underscores; "city-walk.kml" gives
// "city_walk".
INSTANTIATE_TEST_SUITE_P(Samples, SampleTables, ::testing::ValuesIn(SampleFiles()), [](const auto& info) {
    std::string name = info.param.substr(0, info.param.find('.'));
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
});

} // namespace
