// SPDX-License-Identifier: MIT
#include "placemark_table.h"

#include "xml_chars.h"

#include <array>
#include <cstdint>

namespace plexaroute {
namespace {

constexpr std::uint32_t kNoRecord = static_cast<std::uint32_t>(-1);
constexpr std::array<std::string_view, 11> kFixedHeaders = {"folder",   "name",     "description", "timestamp",
                                                            "begin",    "end",      "geometry",    "longitude",
                                                            "latitude", "altitude", "wkt"};
constexpr std::string_view kFolderSeparator = " / ";
constexpr std::size_t kQuotedTextLimit = 200; // bytes of coordinate text quoted in a notice

// Coordinate text as a notice quotes it: on one line, and cut short when long.
std::string Excerpt(std::string_view text)
{
    std::string excerpt(TrimXmlBlanks(text));
    for (char& c : excerpt) {
        if (c == '\r' || c == '\n' || c == '\t') {
            c = ' ';
        }
    }
    if (excerpt.size() > kQuotedTextLimit) {
        std::size_t cut = kQuotedTextLimit;
        while (cut > 0 && (static_cast<unsigned char>(excerpt[cut]) & 0xC0) == 0x80) {
            --cut; // never split a character
        }
        excerpt.resize(cut);
        excerpt.append("...");
    }
    return excerpt;
}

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
    Capture // an element whose own character data is a value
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
    std::size_t captureStart = 0;                // Capture: where its character data starts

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

struct PlacemarkTable::Record
{
    enum class GeometryState
    {
        None,
        Reading,
        Read // only the first geometry counts
    };

    std::size_t number = 0; // of the placemark in the file, from 1
    bool done = false;      // its end tag was read
    std::string folder, name, description, timestamp, begin, end;
    bool hasName = false, hasDescription = false, hasWhen = false, hasBegin = false, hasEnd = false;
    GeometryState geometryState = GeometryState::None;
    GeometryWkt geometry;
    std::string longitude, latitude, altitude; // of a Model's Location
    bool hasLongitude = false, hasLatitude = false, hasAltitude = false;
    bool unreadable = false;
    std::string unreadableText;
    std::vector<std::string> fields; // by column after the fixed ones; the first fieldCount are in use
    std::size_t fieldCount = 0;
    std::unordered_map<std::string, unsigned> occurrences; // of each field, by kind and name

    void reset(std::size_t placemarkNumber)
    {
        number = placemarkNumber;
        done = false;
        for (std::string* value : {&folder, &name, &description, &timestamp, &begin, &end, &unreadableText}) {
            value->clear();
        }
        hasName = hasDescription = hasWhen = hasBegin = hasEnd = false;
        clearLocation();
        geometryState = GeometryState::None;
        geometry.clear();
        unreadable = false;
        for (std::size_t i = 0; i < fieldCount; ++i) {
            fields[i].clear();
        }
        fieldCount = 0;
        occurrences.clear();
    }

    void clearLocation()
    {
        longitude.clear();
        latitude.clear();
        altitude.clear();
        hasLongitude = hasLatitude = hasAltitude = false;
    }

    std::string& field(std::size_t column)
    {
        if (column >= fields.size()) {
            fields.resize(column + 1);
        }
        fieldCount = std::max(fieldCount, column + 1);
        return fields[column];
    }
};

PlacemarkTable::PlacemarkTable(TableRowSink& rows, std::string_view delimiter) : m_rows(rows), m_fields(delimiter)
{
    resetColumns();
}

PlacemarkTable::~PlacemarkTable() = default;

void PlacemarkTable::restart()
{
    m_frames.clear();
    m_capture.clear();
    m_containers.clear();
    m_firstWaiting = m_recordsUsed = m_placemarks = 0;
    resetColumns();
    m_unreadable = 0;
    m_firstUnreadable.clear();
    m_rows.clear();
}

void PlacemarkTable::resetColumns()
{
    m_headers.clear();
    m_takenHeaders.clear();
    m_columnOfField.clear();
    m_nextSuffix.clear();
    for (const std::string_view header : kFixedHeaders) {
        m_headers.emplace_back(header);
        m_takenHeaders.emplace(header);
    }
}

void PlacemarkTable::startElement(std::string_view, std::string_view localName,
                                  std::span<const XmlAttribute> attributes)
{
    const Frame parent = m_frames.empty() ? Frame{} : m_frames.back();
    Frame frame;
    if (localName == "Placemark") {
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
            Frame frame = parent.child(Role::Data);
            frame.column = static_cast<std::uint32_t>(fieldColumn(m_records[parent.record], 'D', attributes));
            return frame;
        }
        if (localName == "SchemaData") {
            return parent.child(Role::SchemaData);
        }
        break;
    case Role::Data:
        if (localName == "value") {
            return parent.capturing(Capture::FieldValue);
        }
        break;
    case Role::SchemaData:
        if (localName == "SimpleData") {
            Frame frame = parent.capturing(Capture::FieldValue);
            frame.column = static_cast<std::uint32_t>(fieldColumn(m_records[parent.record], 'S', attributes));
            return frame;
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
    Record& placemark = m_records[parent.record];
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
    if (geometry && placemark.geometryState == Record::GeometryState::None) {
        placemark.geometryState = Record::GeometryState::Reading;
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

std::size_t PlacemarkTable::fieldColumn(Record& record, char kind, std::span<const XmlAttribute> attributes)
{
    const std::string_view name = NameAttribute(attributes);
    m_key.assign(1, kind).append(name);
    const unsigned occurrence = ++record.occurrences[m_key];
    m_key.assign(1, kind).append(std::to_string(occurrence)).push_back(':');
    m_key.append(name);
    const auto found = m_columnOfField.find(m_key);
    if (found != m_columnOfField.end()) {
        return found->second;
    }
    // Headers are only ever taken, so the smallest free suffix of a name never goes down: the
    // search goes on from where it stopped last, and a name repeated n times costs n steps, not n².
    std::string header(name);
    if (m_takenHeaders.contains(header)) {
        unsigned& n = m_nextSuffix.try_emplace(header, 2).first->second;
        for (;; ++n) {
            header.assign(name).append(" (").append(std::to_string(n)).push_back(')');
            if (!m_takenHeaders.contains(header)) {
                break;
            }
        }
    }
    const std::size_t column = m_headers.size() - kFixedHeaders.size();
    m_takenHeaders.insert(header);
    m_headers.push_back(std::move(header));
    m_columnOfField.emplace(m_key, column);
    return column;
}

void PlacemarkTable::endElement()
{
    const Frame frame = m_frames.back();
    m_frames.pop_back();
    switch (frame.role) {
    case Role::Capture:
        endCapture(frame, std::string_view(m_capture).substr(frame.captureStart));
        m_capture.resize(frame.captureStart);
        break;
    case Role::Geometry: {
        Record& record = m_records[frame.record];
        record.geometry.close();
        if (m_frames.back().role == Role::Placemark) {
            record.geometryState = Record::GeometryState::Read;
        }
        break;
    }
    case Role::Location:
        endLocation(m_records[frame.record]);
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
    if (!m_frames.empty() && m_frames.back().role == Role::Capture) {
        m_capture.append(piece);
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
    Record& record = m_records[frame.record];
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
        record.field(frame.column) = TrimXmlBlanks(value);
        break;
    case Capture::Coordinates:
        readCoordinates(frame, value);
        break;
    case Capture::TrackCoord:
        if (!record.unreadable && !ReadTrackCoordinate(value, record.geometry.tuples())) {
            markUnreadable(record, value);
        }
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

void PlacemarkTable::readCoordinates(const Frame& frame, std::string_view value)
{
    Record& record = m_records[frame.record];
    if (record.unreadable) {
        return;
    }
    CoordinateTuples& tuples = record.geometry.tuples();
    // A point is one tuple; more make its three number columns meaningless.
    if (!ReadCoordinates(value, tuples) || (frame.geometry == GeometryType::Point && tuples.count > 1)) {
        markUnreadable(record, value);
    }
}

void PlacemarkTable::endLocation(Record& record)
{
    record.geometry.markLocated();
    if (record.unreadable) {
        return;
    }
    std::array<std::string_view, 3> numbers = {record.longitude, record.latitude, record.altitude};
    const std::size_t count = record.altitude.empty() ? 2 : 3;
    if (!AppendTuple(std::span(numbers.data(), count), record.geometry.tuples())) {
        markUnreadable(record, record.longitude + "," + record.latitude +
                                   (record.altitude.empty() ? "" : "," + record.altitude));
    }
}

void PlacemarkTable::markUnreadable(Record& record, std::string_view coordinateText)
{
    if (!record.unreadable) {
        record.unreadable = true;
        record.unreadableText = Excerpt(coordinateText);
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
        writeRow(m_records[m_firstWaiting++]);
    }
    if (m_firstWaiting == m_recordsUsed) {
        m_firstWaiting = m_recordsUsed = 0;
    }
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

void PlacemarkTable::writeRow(Record& record)
{
    const GeometryWkt& geometry = record.geometry;
    std::array<std::string_view, 3> point;
    m_wkt.clear();
    if (!record.unreadable && !geometry.empty() && !geometry.isUnlocatedModel()) {
        geometry.writeWkt(m_wkt);
        const CoordinateTuples* tuples = geometry.pointTuples();
        if (tuples && tuples->count == 1) {
            std::string_view rest = tuples->text;
            for (std::string_view& number : point) {
                const std::size_t blank = rest.find(' ');
                number = rest.substr(0, blank);
                rest = blank == std::string_view::npos ? std::string_view() : rest.substr(blank + 1);
            }
        }
    }
    m_row.clear();
    const std::array<std::string_view, kFixedHeaders.size()> fixed = {record.folder,
                                                                      record.name,
                                                                      record.description,
                                                                      record.timestamp,
                                                                      record.begin,
                                                                      record.end,
                                                                      geometry.empty() ? std::string_view()
                                                                                       : GeometryName(geometry.type()),
                                                                      point[0],
                                                                      point[1],
                                                                      point[2],
                                                                      m_wkt};
    bool first = true;
    const auto append = [&](std::string_view value) {
        m_row.append(first ? "" : m_fields.delimiter());
        first = false;
        m_fields.appendField(m_row, value);
    };
    for (const std::string_view value : fixed) {
        append(value);
    }
    for (std::size_t i = 0; i < record.fieldCount; ++i) {
        append(record.fields[i]);
    }
    m_rows.row(m_row, fixed.size() + record.fieldCount);
    if (record.unreadable && m_unreadable++ == 0) {
        m_firstUnreadable = "Placemark " + std::to_string(record.number) +
                            (record.name.empty() ? "" : " (\"" + record.name + "\")") +
                            " has coordinates that cannot be read: \"" + record.unreadableText +
                            "\". Its row is written with wkt, longitude, latitude and altitude left empty.";
    }
}

std::string PlacemarkTable::headerRow() const
{
    std::string row;
    for (std::size_t i = 0; i < m_headers.size(); ++i) {
        row.append(i == 0 ? "" : m_fields.delimiter());
        m_fields.appendField(row, m_headers[i]);
    }
    return row;
}

std::string PlacemarkTable::notice() const
{
    if (m_unreadable <= 1) {
        return m_firstUnreadable;
    }
    return m_firstUnreadable + " So are the rows of " + std::to_string(m_unreadable - 1) +
           " more placemarks whose coordinates cannot be read.";
}

} // namespace plexaroute
