// SPDX-License-Identifier: MIT
#include "point_table.h"

#include "xml_chars.h"

#include <array>
#include <utility>

namespace plexaroute {
namespace {

// "placemark 12 (\"Park\")", as notices name a placemark.
std::string PlacemarkName(const PointRecord& record)
{
    return "placemark " + std::to_string(record.number) + (record.name.empty() ? "" : " (\"" + record.name + "\")");
}

std::string CountOf(std::size_t count, std::string_view what)
{
    // For example, CountOf(1, "time") is "1 time" and CountOf(3, "point") is "3 points"; a count
    // of 0 also takes the plural.
    return std::to_string(count) + " " + std::string(what) + (count == 1 ? "" : "s");
}

} // namespace

PointTable::PointTable(TableRowSink& rows, std::string_view delimiter)
    : KmlFeatureReader(kPointHeaders), m_rows(rows), m_fields(delimiter)
{
}

PointTable::~PointTable() = default;

void PointTable::restart()
{
    // Clears every count, notice and kept row, so one table can read another file from the start.
    restartReading();
    m_inPlacemark = false;
    m_gpx.restart();
    m_gpxOwnerName.clear();
    m_gpxSegment = m_gpxPointNumber = 0;
    m_placemarks = m_pointRows = 0;
    m_unreadable = m_trackMismatches = m_arrayMismatches = {};
    m_rows.clear();
}

// A placemark inside another adds no points of its own: KML nests none.
std::uint32_t PointTable::startPlacemark(std::span<const XmlAttribute>)
{
    if (m_inPlacemark) {
        return kNoRecord;
    }
    m_inPlacemark = true;
    // Placemarks are numbered from 1 in file order, counting those that end up with no points.
    m_record.reset(++m_placemarks);
    return 0;
}

bool PointTable::takesGeometry(std::uint32_t)
{
    // exchange sets geometryRead and returns its old value, so only a placemark's first geometry
    // gets true.
    return !std::exchange(m_record.geometryRead, true);
}

void PointTable::openGeometry(const FeatureFrame& frame, bool)
{
    const GeometryType type = frame.geometry;
    // Every other geometry type starts a new part, so the points it keeps are numbered from 1
    // within that part.
    if (type != GeometryType::Polygon && type != GeometryType::MultiGeometry && type != GeometryType::MultiTrack) {
        m_record.startPart();
    }
    if (type == GeometryType::Track) {
        m_record.startTrack();
        // The occurrence counts of array names restart with each track, so each track's arrays are
        // counted from zero.
        m_trackArrays.restart();
    }
}

void PointTable::closeGeometry(const FeatureFrame& frame, bool)
{
    if (frame.geometry == GeometryType::Track) {
        // A track's points are kept only when it closes, after all its whens, coords and arrays
        // have been read.
        endTrack();
    }
}

// The elements that the table of points reads and the placemark table does not: a placemark's
// TimeStamp (its TimeSpan is no point's time), and the arrays of a track's values.
FeatureFrame PointTable::otherChild(const FeatureFrame& parent, std::string_view localName,
                                    std::span<const XmlAttribute> attributes)
{
    switch (parent.role) {
    case FeatureRole::Placemark:
        if (localName == "TimeStamp") {
            return parent.child(FeatureRole::TimeStamp);
        }
        break;
    case FeatureRole::Geometry:
    case FeatureRole::TrackData: {
        // A track's arrays are in a SchemaData of its ExtendedData.
        const bool data = parent.role == FeatureRole::Geometry;
        // Each level down the path Track, ExtendedData, SchemaData, SimpleArrayData, value gets
        // its own role, so a value is captured only on that path.
        if (parent.geometry == GeometryType::Track && localName == (data ? "ExtendedData" : "SchemaData")) {
            return parent.child(data ? FeatureRole::TrackData : FeatureRole::TrackSchema);
        }
        break;
    }
    case FeatureRole::TrackSchema:
        if (localName == "SimpleArrayData") {
            m_arrayName = UnprefixedAttribute(attributes, "name");
            // The array's column is found by its name as kind 'A', counted in the current track's
            // occurrences.
            m_record.startArray(m_columns.fieldColumn('A', m_arrayName, m_trackArrays));
            return parent.child(FeatureRole::Array);
        }
        break;
    case FeatureRole::Array:
        if (localName == "value") {
            return parent.capturing(FeatureCapture::ArrayValue);
        }
        break;
    default:
        break;
    }
    return parent.child(FeatureRole::Other);
}

void PointTable::endOther(const FeatureFrame& frame)
{
    if (frame.role == FeatureRole::Array) {
        endArray(m_arrayName);
    }
}

// The texts of the record that captures keep, trimmed.
constexpr std::array<std::pair<FeatureCapture, std::string PointRecord::*>, 7> kRecordTexts = {{
    {FeatureCapture::Name, &PointRecord::name},
    {FeatureCapture::Description, &PointRecord::description},
    {FeatureCapture::When, &PointRecord::timestamp},
    {FeatureCapture::DisplayName, &PointRecord::unnamedField},
    {FeatureCapture::Longitude, &PointRecord::longitude},
    {FeatureCapture::Latitude, &PointRecord::latitude},
    {FeatureCapture::Altitude, &PointRecord::altitude},
}};

// The values of the record's geometry, each read by the record.
constexpr std::array<std::pair<FeatureCapture, void (PointRecord::*)(std::string_view)>, 4> kRecordReaders = {{
    {FeatureCapture::Coordinates, &PointRecord::readCoordinates},
    {FeatureCapture::TrackWhen, &PointRecord::readTrackWhen},
    {FeatureCapture::TrackCoord, &PointRecord::readTrackCoord},
    {FeatureCapture::ArrayValue, &PointRecord::readArrayValue},
}};

void PointTable::endCapture(const FeatureFrame& frame, std::string_view value)
{
    for (const auto& [capture, text] : kRecordTexts) {
        if (capture == frame.capture) {
            // Texts are trimmed of XML blanks; geometry values go to their readers untrimmed, and
            // the readers split and trim them.
            m_record.*text = TrimXmlBlanks(value);
            return;
        }
    }
    for (const auto& [capture, read] : kRecordReaders) {
        if (capture == frame.capture) {
            (m_record.*read)(value);
            return;
        }
    }
}

void PointTable::endTrack()
{
    // The message is built only when the counts differ, and only for the first mismatch; each
    // later one only raises the count.
    if (m_record.trackWhens() != m_record.trackCoords() && m_trackMismatches.count++ == 0) {
        m_trackMismatches.first = "Track of " + PlacemarkName(m_record) + ": " +
                                  CountOf(m_record.trackWhens(), "time") + " and " +
                                  CountOf(m_record.trackCoords(), "point") + ".";
    }
    m_record.endTrack();
}

void PointTable::endArray(std::string_view name)
{
    const std::size_t points = m_record.trackPoints();
    // For example, 4 values against 5 points give "4 values and 5 points".
    if (m_record.arrayValues() != points && m_arrayMismatches.count++ == 0) {
        m_arrayMismatches.first = "Array \"" + std::string(name) + "\" of the track of " + PlacemarkName(m_record) +
                                  ": " + CountOf(m_record.arrayValues(), "value") + " and " + CountOf(points, "point") +
                                  ".";
    }
}

void PointTable::endPlacemark(std::uint32_t)
{
    m_inPlacemark = false;
    if (!m_record.description.empty()) {
        addDescriptionFields(m_record);
    }
    if (m_record.unreadable && m_unreadable.count++ == 0) {
        m_unreadable.first = PlacemarkName(m_record) + " has coordinates that cannot be read: \"" +
                             m_record.unreadableText +
                             "\". Their rows are written with longitude, latitude and altitude left empty.";
        // PlacemarkName starts in lower case, for use inside a sentence; here it begins the
        // notice, so its first letter is raised.
        m_unreadable.first[0] = 'P';
    }
    writeRows();
}

void PointTable::writeRows()
{
    // The folder path is worked out once and shared by every row of the placemark.
    const std::string folder = m_containers.folderPath();
    m_record.rewindPoints();
    while (m_record.nextPoint(m_point)) {
        const PointCells& point = m_point;
        const std::string part = std::to_string(point.part);
        const std::string number = std::to_string(point.point);
        // A point with its own time writes that time; any other point writes the placemark's
        // TimeStamp.
        m_cells.assign({folder, m_record.name, part, number, point.ownTime ? point.time : m_record.timestamp,
                        point.longitude, point.latitude, point.altitude});
        m_cells.insert(m_cells.end(), m_record.fields.begin(), m_record.fields.begin() + m_record.fieldCount);
        for (const auto& [column, value] : point.arrays) {
            // An array value goes to its column counted after the fixed ones, widening the row
            // when that column lies past the fields in use; any cells in between stay empty.
            if (kPointHeaders.size() + column >= m_cells.size()) {
                m_cells.resize(kPointHeaders.size() + column + 1);
            }
            m_cells[kPointHeaders.size() + column] = value;
        }
        m_row.clear();
        for (std::size_t c = 0; c < m_cells.size(); ++c) {
            if (c > 0) {
                m_row.append(m_fields.delimiter());
            }
            m_fields.appendField(m_row, m_cells[c]);
        }
        // The row's cell count is passed along with its text.
        m_rows.row(m_row, m_cells.size(), {});
        ++m_pointRows;
    }
}

std::string PointTable::headerRow() const
{
    std::string row;
    const std::vector<std::string>& headers = m_columns.headers();
    for (std::size_t c = 0; c < headers.size(); ++c) {
        // The headers are joined and written through appendField in the same way as data rows.
        row.append(c == 0 ? "" : m_fields.delimiter());
        m_fields.appendField(row, headers[c]);
    }
    return row;
}

std::vector<std::string> PointTable::notices() const
{
    std::vector<std::string> notices;
    const auto tell = [&](const Counted& fact, std::string_view more) {
        if (fact.count == 0) {
            return;
        }
        std::string notice = fact.first;
        if (fact.count > 1) {
            // For example, a count of 3 gives the first text followed by " 2" and the rest of the
            // sentence.
            notice.append(" ").append(std::to_string(fact.count - 1)).append(more);
        }
        notices.push_back(std::move(notice));
    };
    tell(m_unreadable, " more placemarks have coordinates that cannot be read.");
    tell(m_trackMismatches, " more tracks have times and points in different numbers; the missing cells are empty.");
    tell(m_arrayMismatches, " more arrays have a number of values other than their track's points; the missing "
                            "cells are empty.");
    // Shown only when not a single row was written, in any placemark or GPX point.
    if (m_pointRows == 0) {
        notices.emplace_back("No points.");
    }
    return notices;
}

} // namespace plexaroute
