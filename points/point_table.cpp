// SPDX-License-Identifier: MIT
#include "point_table.h"

#include "xml_chars.h"

namespace plexaroute {
namespace {

// "placemark 12 (\"Park\")", as notices name a placemark.
std::string PlacemarkName(const PointRecord& record)
{
    return "placemark " + std::to_string(record.number) + (record.name.empty() ? "" : " (\"" + record.name + "\")");
}

std::string CountOf(std::size_t count, std::string_view what)
{
    return std::to_string(count) + " " + std::string(what) + (count == 1 ? "" : "s");
}

} // namespace

enum class PointTable::Role : unsigned char
{
    Other,
    Container,
    Link,
    Placemark,
    TimeStamp,
    ExtendedData,
    Data,
    SchemaData,
    Geometry,
    Boundary,
    Location,
    TrackData,   // a track's ExtendedData
    TrackSchema, // its SchemaData
    Array,       // a SimpleArrayData
    Capture,     // an element whose own character data is a value
    Markup       // an element inside a description, written back into it as XML
};

enum class PointTable::Capture : unsigned char
{
    ContainerName,
    LinkHref,
    Name,
    Description,
    When,
    FieldName, // a Data's displayName
    DataValue,
    SimpleData,
    Coordinates,
    TrackWhen,
    TrackCoord,
    ArrayValue,
    Longitude,
    Latitude,
    Altitude
};

struct PointTable::Frame
{
    Role role = Role::Other;
    Capture capture = Capture::Name;
    GeometryType geometry = GeometryType::Point;
    std::size_t column = 0;       // SimpleData, Array and ArrayValue: the field's column
    std::size_t captureStart = 0; // Markup: where its start tag is in the description
    std::size_t tagLength = 0;    // Markup: of its start tag

    Frame child(Role childRole) const
    {
        Frame frame = *this;
        frame.role = childRole;
        return frame;
    }
    Frame capturing(Capture what) const
    {
        Frame frame = child(Role::Capture);
        frame.capture = what;
        return frame;
    }
};

PointTable::PointTable(TableRowSink& rows, std::string_view delimiter) : m_rows(rows), m_fields(delimiter) {}

PointTable::~PointTable() = default;

void PointTable::restart()
{
    restartReading();
    m_frames.clear();
    m_inPlacemark = m_readingGpx = false;
    m_gpx.restart();
    m_placemarks = m_pointRows = 0;
    m_unreadable = m_trackMismatches = m_arrayMismatches = {};
    m_columns.restart();
    m_rows.clear();
}

void PointTable::startElement(std::string_view prefix, std::string_view localName,
                              std::span<const XmlAttribute> attributes)
{
    if (m_frames.empty()) {
        m_readingGpx = localName == "gpx";
    }
    if (m_readingGpx) {
        m_frames.emplace_back();
        m_gpx.startElement(localName, attributes);
        return;
    }
    const Frame parent = m_frames.empty() ? Frame{} : m_frames.back();
    m_updateScope.startElement(localName);
    Frame frame;
    if (m_updateScope.inside()) {
        // frame stays an Other: no row
    } else if (parent.role == Role::Markup ||
               (parent.role == Role::Capture && parent.capture == Capture::Description)) {
        frame = parent.child(Role::Markup);
        startMarkup(frame, prefix, localName, attributes);
    } else if (parent.role == Role::Capture) {
        // frame stays an Other: no text of its own in the value around it
    } else if (localName == "Placemark" && !m_inPlacemark) {
        m_inPlacemark = true;
        m_record.reset(++m_placemarks);
        frame.role = Role::Placemark;
    } else if (DocumentContainers::Opens(localName)) {
        m_containers.open(localName);
        frame = parent.child(Role::Container);
    } else {
        frame = childFrame(parent, localName, attributes);
    }
    m_frames.push_back(frame);
}

PointTable::Frame PointTable::childFrame(const Frame& parent, std::string_view localName,
                                         std::span<const XmlAttribute> attributes)
{
    switch (parent.role) {
    case Role::Container:
        if (localName == "name" && !m_containers.innermost().named) {
            m_containers.innermost().named = true;
            return parent.capturing(Capture::ContainerName);
        }
        if (m_containers.innermost().link && (localName == "Link" || localName == "Url")) {
            return parent.child(Role::Link);
        }
        break;
    case Role::Link:
        if (localName == "href") {
            return parent.capturing(Capture::LinkHref);
        }
        break;
    case Role::Placemark:
        return placemarkChild(parent, localName);
    case Role::TimeStamp:
        if (localName == "when" && !m_record.hasWhen) {
            m_record.hasWhen = true;
            return parent.capturing(Capture::When);
        }
        break;
    case Role::ExtendedData:
        if (localName == "Data") {
            m_dataName = UnprefixedAttribute(attributes, "name");
            m_dataValue.clear();
            return parent.child(Role::Data);
        }
        if (localName == "SchemaData") {
            return parent.child(Role::SchemaData);
        }
        break;
    case Role::Data:
        if (localName == "value") {
            return parent.capturing(Capture::DataValue);
        }
        if (localName == "displayName" && m_dataName.empty()) {
            return parent.capturing(Capture::FieldName);
        }
        break;
    case Role::SchemaData:
        if (localName == "SimpleData") {
            Frame frame = parent.capturing(Capture::SimpleData);
            frame.column = m_columns.fieldColumn('S', UnprefixedAttribute(attributes, "name"), m_record.occurrences);
            return frame;
        }
        break;
    case Role::Geometry:
        return geometryChild(parent, localName);
    case Role::Boundary:
        if (localName == "LinearRing") {
            return openGeometry(parent, GeometryType::LinearRing);
        }
        break;
    case Role::Location:
        if (localName == "longitude" || localName == "latitude" || localName == "altitude") {
            return parent.capturing(localName == "longitude"  ? Capture::Longitude
                                    : localName == "latitude" ? Capture::Latitude
                                                              : Capture::Altitude);
        }
        break;
    case Role::TrackData:
        if (localName == "SchemaData") {
            return parent.child(Role::TrackSchema);
        }
        break;
    case Role::TrackSchema:
        if (localName == "SimpleArrayData") {
            m_arrayName = UnprefixedAttribute(attributes, "name");
            m_record.arrayValues = 0;
            Frame frame = parent.child(Role::Array);
            frame.column = m_columns.fieldColumn('A', m_arrayName, m_trackArrays);
            return frame;
        }
        break;
    case Role::Array:
        if (localName == "value") {
            return parent.capturing(Capture::ArrayValue);
        }
        break;
    default:
        break;
    }
    return parent.child(Role::Other);
}

PointTable::Frame PointTable::placemarkChild(const Frame& parent, std::string_view localName)
{
    if (localName == "name" && !m_record.hasName) {
        m_record.hasName = true;
        return parent.capturing(Capture::Name);
    }
    if (localName == "description" && m_descriptionFields && !m_record.hasDescription) {
        m_record.hasDescription = true;
        return parent.capturing(Capture::Description);
    }
    if (localName == "TimeStamp") {
        return parent.child(Role::TimeStamp);
    }
    if (localName == "ExtendedData") {
        return parent.child(Role::ExtendedData);
    }
    const std::optional<GeometryType> geometry = GeometryTypeOf(localName);
    if (geometry && !m_record.geometryRead) {
        m_record.geometryRead = true;
        return openGeometry(parent, *geometry);
    }
    return parent.child(Role::Other);
}

PointTable::Frame PointTable::geometryChild(const Frame& parent, std::string_view localName)
{
    if (parent.geometry == GeometryType::Track && localName == "ExtendedData") {
        return parent.child(Role::TrackData);
    }
    const GeometryChild child = GeometryChildOf(parent.geometry, localName);
    switch (child.part) {
    case GeometryPart::Coordinates:
        return parent.capturing(Capture::Coordinates);
    case GeometryPart::OuterBoundary:
    case GeometryPart::InnerBoundary:
        return parent.child(Role::Boundary);
    case GeometryPart::Member:
        return openGeometry(parent, child.member);
    case GeometryPart::TrackCoord:
        return parent.capturing(Capture::TrackCoord);
    case GeometryPart::TrackWhen:
        return parent.capturing(Capture::TrackWhen);
    case GeometryPart::Location:
        m_record.addPoint();
        return parent.child(Role::Location);
    case GeometryPart::Other:
        break;
    }
    return parent.child(Role::Other);
}

PointTable::Frame PointTable::openGeometry(const Frame& parent, GeometryType type)
{
    if (type != GeometryType::Polygon && type != GeometryType::MultiGeometry && type != GeometryType::MultiTrack) {
        m_record.startPart();
    }
    if (type == GeometryType::Track) {
        m_record.trackStart = m_record.pointCount;
        m_record.trackWhens = m_record.trackCoords = 0;
        m_trackArrays.clear();
    }
    Frame frame = parent.child(Role::Geometry);
    frame.geometry = type;
    return frame;
}

void PointTable::endElement()
{
    const Frame frame = m_frames.back();
    m_frames.pop_back();
    if (m_readingGpx) {
        if (m_gpx.endElement()) {
            writeRows();
        }
        return;
    }
    m_updateScope.endElement();
    switch (frame.role) {
    case Role::Capture:
        endCapture(frame, m_capture);
        m_capture.clear();
        break;
    case Role::Markup:
        endMarkup(frame);
        break;
    case Role::Data:
        m_record.field(m_columns.fieldColumn('D', m_dataName, m_record.occurrences)).swap(m_dataValue);
        break;
    case Role::Array:
        endArray(m_arrayName);
        break;
    case Role::Geometry:
        if (frame.geometry == GeometryType::Track) {
            endTrack();
        }
        break;
    case Role::Container:
        m_containers.close(m_links, *this);
        break;
    case Role::Placemark:
        endPlacemark();
        break;
    default:
        break;
    }
}

void PointTable::text(std::string_view piece)
{
    if (m_readingGpx) {
        m_gpx.text(piece);
        return;
    }
    if (m_frames.empty() || m_frames.back().role < Role::Capture) {
        return;
    }
    keepText(piece, m_frames.back().role == Role::Markup);
}

void PointTable::endCapture(const Frame& frame, std::string_view value)
{
    switch (frame.capture) {
    case Capture::ContainerName:
        m_containers.innermost().name = TrimXmlBlanks(value);
        break;
    case Capture::LinkHref:
        m_containers.innermost().href = TrimXmlBlanks(value);
        break;
    case Capture::Name:
        m_record.name = TrimXmlBlanks(value);
        break;
    case Capture::Description:
        m_record.description = TrimXmlBlanks(value);
        break;
    case Capture::When:
        m_record.timestamp = TrimXmlBlanks(value);
        break;
    case Capture::FieldName:
        m_dataName = TrimXmlBlanks(value);
        break;
    case Capture::DataValue:
        m_dataValue = TrimXmlBlanks(value);
        break;
    case Capture::SimpleData:
        m_record.field(frame.column) = TrimXmlBlanks(value);
        break;
    case Capture::Coordinates:
        m_record.readCoordinates(value);
        break;
    case Capture::TrackWhen:
        m_record.readTrackWhen(value);
        break;
    case Capture::TrackCoord:
        m_record.readTrackCoord(value);
        break;
    case Capture::ArrayValue:
        m_record.readArrayValue(frame.column, value);
        break;
    case Capture::Longitude:
        m_record.points[m_record.pointCount - 1].longitude = TrimXmlBlanks(value);
        break;
    case Capture::Latitude:
        m_record.points[m_record.pointCount - 1].latitude = TrimXmlBlanks(value);
        break;
    case Capture::Altitude:
        m_record.points[m_record.pointCount - 1].altitude = TrimXmlBlanks(value);
        break;
    }
}

void PointTable::endTrack()
{
    if (m_record.trackWhens != m_record.trackCoords && m_trackMismatches.count++ == 0) {
        m_trackMismatches.first = "Track of " + PlacemarkName(m_record) + ": " + CountOf(m_record.trackWhens, "time") +
                                  " and " + CountOf(m_record.trackCoords, "point") + ".";
    }
}

void PointTable::endArray(std::string_view name)
{
    const std::size_t points = m_record.pointCount - m_record.trackStart;
    if (m_record.arrayValues != points && m_arrayMismatches.count++ == 0) {
        m_arrayMismatches.first = "Array \"" + std::string(name) + "\" of the track of " + PlacemarkName(m_record) +
                                  ": " + CountOf(m_record.arrayValues, "value") + " and " + CountOf(points, "point") +
                                  ".";
    }
}

void PointTable::endPlacemark()
{
    m_inPlacemark = false;
    if (!m_record.description.empty()) {
        addDescriptionFields(m_record, m_columns);
    }
    if (m_record.unreadable && m_unreadable.count++ == 0) {
        m_unreadable.first = PlacemarkName(m_record) + " has coordinates that cannot be read: \"" +
                             m_record.unreadableText +
                             "\". Their rows are written with longitude, latitude and altitude left empty.";
        m_unreadable.first[0] = 'P';
    }
    writeRows();
}

void PointTable::writeRows()
{
    const std::string folder = m_containers.folderPath();
    for (std::size_t i = 0; i < m_record.pointCount; ++i) {
        const PointCells& point = m_record.points[i];
        const std::string part = std::to_string(point.part);
        const std::string number = std::to_string(point.point);
        m_cells.assign({folder, m_record.name, part, number, point.ownTime ? point.time : m_record.timestamp,
                        point.longitude, point.latitude, point.altitude});
        m_cells.insert(m_cells.end(), m_record.fields.begin(), m_record.fields.begin() + m_record.fieldCount);
        for (const auto& [column, value] : point.arrays) {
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
        m_rows.row(m_row, m_cells.size(), {});
        ++m_pointRows;
    }
}

std::string PointTable::headerRow() const
{
    std::string row;
    const std::vector<std::string>& headers = m_columns.headers();
    for (std::size_t c = 0; c < headers.size(); ++c) {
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
            notice.append(" ").append(std::to_string(fact.count - 1)).append(more);
        }
        notices.push_back(std::move(notice));
    };
    tell(m_unreadable, " more placemarks have coordinates that cannot be read.");
    tell(m_trackMismatches, " more tracks have times and points in different numbers; the missing cells are empty.");
    tell(m_arrayMismatches, " more arrays have a number of values other than their track's points; the missing "
                            "cells are empty.");
    if (m_pointRows == 0) {
        notices.emplace_back("No points.");
    }
    return notices;
}

} // namespace plexaroute
