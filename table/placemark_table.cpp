// SPDX-License-Identifier: MIT
#include "placemark_table.h"

#include "markup_writer.h"
#include "xml_chars.h"

#include <cstdint>

namespace plexaroute {
namespace {

constexpr std::uint32_t kNoRecord = static_cast<std::uint32_t>(-1);
constexpr std::uint32_t kNamedAtItsEnd = static_cast<std::uint32_t>(-1); // a Data field named by its displayName
constexpr std::string_view kFolderSeparator = " / ";

// The value of the attribute `name` (without a prefix); empty when there is none.
std::string_view NameAttribute(std::span<const XmlAttribute> attributes)
{
    for (const XmlAttribute& attribute : attributes) {
        if (attribute.prefix.empty() && attribute.localName == "name") {
            return attribute.value;
        }
    }
    return {};
}

} // namespace

enum class PlacemarkTable::Role : unsigned char
{
    Other, // an element the table does not read (its descendants may still be placemarks)
    Container,
    Placemark,
    TimeStamp,
    TimeSpan,
    ExtendedData,
    Data,
    SchemaData,
    Geometry,
    Boundary,
    Location,
    Capture, // an element whose own character data is a value
    Markup   // an element inside a description, written back into it as XML
};

enum class PlacemarkTable::Capture : unsigned char
{
    ContainerName,
    Name,
    Description,
    When,
    Begin,
    End,
    FieldValue,
    DisplayName,
    Coordinates,
    TrackCoord,
    Longitude,
    Latitude,
    Altitude
};

struct PlacemarkTable::Frame
{
    Role role = Role::Other;
    Capture capture = Capture::Name;
    GeometryType geometry = GeometryType::Point; // Geometry, and the Coordinates within one
    bool outerBoundary = false;                  // Boundary
    std::uint32_t record = kNoRecord;            // the innermost open placemark
    std::uint32_t column = 0;                    // Data, and its FieldValue: the field's column
    std::uint32_t tagLength = 0;                 // Markup: of its start tag
    std::size_t captureStart = 0;                // Capture: where its character data starts; Markup: its start tag

    // A child of this element's, in the same placemark and geometry.
    Frame child(Role childRole) const
    {
        Frame frame = *this;
        frame.role = childRole;
        return frame;
    }
    // A child whose character data is the value `what`; when `taken` is given, only the first
    // such child is read.
    Frame capturing(Capture what, bool* taken = nullptr) const
    {
        Frame frame = child(taken && *taken ? Role::Other : Role::Capture);
        frame.capture = what;
        if (taken) {
            *taken = true;
        }
        return frame;
    }
};

PlacemarkTable::PlacemarkTable(TableRowSink& rows, std::string_view delimiter) : m_writer(rows, delimiter) {}

PlacemarkTable::~PlacemarkTable() = default;

void PlacemarkTable::restart()
{
    m_frames.clear();
    m_capture.clear();
    m_containers.clear();
    m_firstWaiting = m_recordsUsed = m_placemarks = 0;
    m_updateScope.restart();
    m_columns.restart();
    m_writer.restart();
}

void PlacemarkTable::startElement(std::string_view prefix, std::string_view localName,
                                  std::span<const XmlAttribute> attributes)
{
    const Frame parent = m_frames.empty() ? Frame{} : m_frames.back();
    m_updateScope.startElement(localName);
    Frame frame;
    if (m_updateScope.inside()) {
        // frame stays an Other outside every placemark
    } else if (parent.role == Role::Markup ||
               (parent.role == Role::Capture && parent.capture == Capture::Description)) {
        frame = parent.child(Role::Markup);
        frame.captureStart = m_capture.size();
        AppendStartTag(m_capture, prefix, localName, attributes);
        frame.tagLength = static_cast<std::uint32_t>(m_capture.size() - frame.captureStart);
        m_frames.push_back(frame);
        return;
    } else if (localName == "Placemark") {
        startPlacemark();
        frame.role = Role::Placemark;
        frame.record = static_cast<std::uint32_t>(m_recordsUsed - 1);
    } else if (localName == "Document" || localName == "Folder") {
        m_containers.emplace_back();
        frame = parent.child(Role::Container);
    } else {
        frame = childFrame(parent, localName, attributes);
    }
    frame.captureStart = m_capture.size();
    m_frames.push_back(frame);
}

PlacemarkTable::Frame PlacemarkTable::childFrame(const Frame& parent, std::string_view localName,
                                                 std::span<const XmlAttribute> attributes)
{
    switch (parent.role) {
    case Role::Container:
        if (localName == "name") {
            return parent.capturing(Capture::ContainerName, &m_containers.back().named);
        }
        break;
    case Role::Placemark:
        return placemarkChild(parent, localName);
    case Role::TimeStamp:
        if (localName == "when") {
            return parent.capturing(Capture::When, &m_records[parent.record].hasWhen);
        }
        break;
    case Role::TimeSpan:
        if (localName == "begin") {
            return parent.capturing(Capture::Begin, &m_records[parent.record].hasBegin);
        }
        if (localName == "end") {
            return parent.capturing(Capture::End, &m_records[parent.record].hasEnd);
        }
        break;
    case Role::ExtendedData:
        if (localName == "Data") {
            return withFieldColumn(parent.child(Role::Data), 'D', attributes);
        }
        if (localName == "SchemaData") {
            return parent.child(Role::SchemaData);
        }
        break;
    case Role::Data:
        if (localName == "value") {
            return parent.capturing(Capture::FieldValue);
        }
        if (localName == "displayName" && parent.column == kNamedAtItsEnd) {
            return parent.capturing(Capture::DisplayName);
        }
        break;
    case Role::SchemaData:
        if (localName == "SimpleData") {
            return withFieldColumn(parent.capturing(Capture::FieldValue), 'S', attributes);
        }
        break;
    case Role::Geometry:
        return geometryChild(parent, localName);
    case Role::Boundary:
        if (localName == "LinearRing") {
            return openGeometry(parent, GeometryType::LinearRing, parent.outerBoundary);
        }
        break;
    case Role::Location:
        if (localName == "longitude") {
            return parent.capturing(Capture::Longitude, &m_records[parent.record].hasLongitude);
        }
        if (localName == "latitude") {
            return parent.capturing(Capture::Latitude, &m_records[parent.record].hasLatitude);
        }
        if (localName == "altitude") {
            return parent.capturing(Capture::Altitude, &m_records[parent.record].hasAltitude);
        }
        break;
    default:
        break;
    }
    return parent.child(Role::Other);
}

PlacemarkTable::Frame PlacemarkTable::placemarkChild(const Frame& parent, std::string_view localName)
{
    PlacemarkRecord& placemark = m_records[parent.record];
    if (localName == "name") {
        return parent.capturing(Capture::Name, &placemark.hasName);
    }
    if (localName == "description") {
        return parent.capturing(Capture::Description, &placemark.hasDescription);
    }
    if (localName == "TimeStamp") {
        return parent.child(Role::TimeStamp);
    }
    if (localName == "TimeSpan") {
        return parent.child(Role::TimeSpan);
    }
    if (localName == "ExtendedData") {
        return parent.child(Role::ExtendedData);
    }
    const std::optional<GeometryType> geometry = GeometryTypeOf(localName);
    if (geometry && placemark.geometryState == PlacemarkRecord::GeometryState::None) {
        placemark.geometryState = PlacemarkRecord::GeometryState::Reading;
        return openGeometry(parent, *geometry);
    }
    return parent.child(Role::Other);
}

PlacemarkTable::Frame PlacemarkTable::geometryChild(const Frame& parent, std::string_view localName)
{
    switch (parent.geometry) {
    case GeometryType::Point:
    case GeometryType::LineString:
    case GeometryType::LinearRing:
        if (localName == "coordinates") {
            return parent.capturing(Capture::Coordinates);
        }
        break;
    case GeometryType::Polygon:
        if (localName == "outerBoundaryIs" || localName == "innerBoundaryIs") {
            Frame frame = parent.child(Role::Boundary);
            frame.outerBoundary = localName == "outerBoundaryIs";
            return frame;
        }
        break;
    case GeometryType::MultiGeometry:
        if (const std::optional<GeometryType> member = GeometryTypeOf(localName)) {
            return openGeometry(parent, *member);
        }
        break;
    case GeometryType::MultiTrack:
        if (localName == "Track") {
            return openGeometry(parent, GeometryType::Track);
        }
        break;
    case GeometryType::Track:
        if (localName == "coord") {
            return parent.capturing(Capture::TrackCoord);
        }
        break;
    case GeometryType::Model:
        if (localName == "Location") {
            m_records[parent.record].clearLocation(); // of an earlier Model in the same MultiGeometry
            return parent.child(Role::Location);
        }
        break;
    }
    return parent.child(Role::Other);
}

PlacemarkTable::Frame PlacemarkTable::openGeometry(const Frame& parent, GeometryType type, bool outerRing)
{
    m_records[parent.record].geometry.open(type, outerRing);
    Frame frame = parent.child(Role::Geometry);
    frame.geometry = type;
    return frame;
}

// `frame`, an ExtendedData field's element, with the column the field's name and its count in the
// placemark give it. A Data without a name is named by its displayName, known only at its end.
PlacemarkTable::Frame PlacemarkTable::withFieldColumn(Frame frame, char kind, std::span<const XmlAttribute> attributes)
{
    const std::string_view name = NameAttribute(attributes);
    PlacemarkRecord& record = m_records[frame.record];
    if (kind == 'D' && name.empty()) {
        frame.column = kNamedAtItsEnd;
        record.unnamedField.clear();
        record.unnamedFieldValue.clear();
        return frame;
    }
    frame.column = static_cast<std::uint32_t>(m_columns.fieldColumn(kind, name, record.occurrences));
    return frame;
}

void PlacemarkTable::endUnnamedField(std::size_t record)
{
    PlacemarkRecord& placemark = m_records[record];
    const std::size_t column = m_columns.fieldColumn('D', placemark.unnamedField, placemark.occurrences);
    placemark.field(column).swap(placemark.unnamedFieldValue);
}

void PlacemarkTable::endElement()
{
    const Frame frame = m_frames.back();
    m_frames.pop_back();
    m_updateScope.endElement();
    switch (frame.role) {
    case Role::Markup:
        AppendEndTag(m_capture, frame.captureStart, frame.tagLength);
        break;
    case Role::Data:
        if (frame.column == kNamedAtItsEnd) {
            endUnnamedField(frame.record);
        }
        break;
    case Role::Capture:
        endCapture(frame, std::string_view(m_capture).substr(frame.captureStart));
        m_capture.resize(frame.captureStart);
        break;
    case Role::Geometry: {
        PlacemarkRecord& record = m_records[frame.record];
        record.geometry.close();
        if (m_frames.back().role == Role::Placemark) {
            record.geometryState = PlacemarkRecord::GeometryState::Read;
        }
        break;
    }
    case Role::Location:
        m_records[frame.record].endLocation();
        break;
    case Role::Container:
        m_containers.pop_back();
        break;
    case Role::Placemark:
        endPlacemark(frame.record);
        break;
    default:
        break;
    }
}

void PlacemarkTable::text(std::string_view piece)
{
    if (m_frames.empty()) {
        return;
    }
    if (m_frames.back().role == Role::Capture) {
        m_capture.append(piece);
    } else if (m_frames.back().role == Role::Markup) {
        AppendEscapedText(m_capture, piece);
    }
}

void PlacemarkTable::cdata(std::string_view piece, bool)
{
    text(piece);
}

void PlacemarkTable::endCapture(const Frame& frame, std::string_view value)
{
    if (frame.capture == Capture::ContainerName) {
        m_containers.back().name = TrimXmlBlanks(value);
        return;
    }
    PlacemarkRecord& record = m_records[frame.record];
    switch (frame.capture) {
    case Capture::Name:
        record.name = TrimXmlBlanks(value);
        break;
    case Capture::Description:
        record.description = TrimXmlBlanks(value);
        break;
    case Capture::When:
        record.timestamp = TrimXmlBlanks(value);
        break;
    case Capture::Begin:
        record.begin = TrimXmlBlanks(value);
        break;
    case Capture::End:
        record.end = TrimXmlBlanks(value);
        break;
    case Capture::FieldValue:
        (frame.column == kNamedAtItsEnd ? record.unnamedFieldValue : record.field(frame.column)) = TrimXmlBlanks(value);
        break;
    case Capture::DisplayName:
        record.unnamedField = TrimXmlBlanks(value);
        break;
    case Capture::Coordinates:
        record.readCoordinates(value, frame.geometry);
        break;
    case Capture::TrackCoord:
        record.readTrackCoordinate(value);
        break;
    case Capture::Longitude:
        record.longitude = TrimXmlBlanks(value);
        break;
    case Capture::Latitude:
        record.latitude = TrimXmlBlanks(value);
        break;
    case Capture::Altitude:
        record.altitude = TrimXmlBlanks(value);
        break;
    default:
        break;
    }
}

void PlacemarkTable::startPlacemark()
{
    if (m_recordsUsed == m_records.size()) {
        m_records.emplace_back();
    }
    m_records[m_recordsUsed++].reset(++m_placemarks);
}

void PlacemarkTable::endPlacemark(std::size_t record)
{
    m_records[record].folder = folderPath();
    m_records[record].done = true;
    // A placemark inside another waits for the row of the one that started first.
    while (m_firstWaiting < m_recordsUsed && m_records[m_firstWaiting].done) {
        m_writer.write(m_records[m_firstWaiting++]);
    }
    if (m_firstWaiting == m_recordsUsed) {
        m_firstWaiting = m_recordsUsed = 0;
    }
}

std::vector<std::string> PlacemarkTable::notices() const
{
    std::vector<std::string> notices;
    m_writer.appendNotices(notices, m_columns.headers());
    if (m_placemarks == 0) {
        notices.emplace_back("No placemarks.");
    }
    return notices;
}

std::string PlacemarkTable::folderPath() const
{
    std::string path;
    for (const Container& container : m_containers) {
        if (!container.name.empty()) {
            path.append(path.empty() ? "" : kFolderSeparator).append(container.name);
        }
    }
    return path;
}

} // namespace plexaroute
