// SPDX-License-Identifier: MIT
#include "placemark_table.h"

#include "xml_chars.h"

#include <array>
#include <cstdint>
#include <stdexcept>

namespace plexaroute {
namespace {

constexpr std::uint32_t kNoRecord = static_cast<std::uint32_t>(-1);
constexpr std::uint32_t kNamedAtItsEnd = static_cast<std::uint32_t>(-1); // a Data field named by its displayName

// The part of a style that a sub-style element gives, if any.
std::optional<StylePart> StylePartOf(std::string_view localName)
{
    if (localName == "IconStyle") {
        return StylePart::Icon;
    }
    if (localName == "LineStyle") {
        return StylePart::LineColor;
    }
    if (localName == "PolyStyle") {
        return StylePart::FillColor;
    }
    return std::nullopt;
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
    Style,     // a Style: the placemark's own when in a placemark, else a shared one
    SubStyle,  // its IconStyle, LineStyle or PolyStyle, the part in `column`
    StyleIcon, // an IconStyle's Icon
    StyleMap,  // a shared StyleMap
    StylePair, // its Pair
    Link,      // a NetworkLink's Link or Url
    Capture,   // an element whose own character data is a value
    Markup     // an element inside a description, written back into it as XML
};

enum class PlacemarkTable::Capture : unsigned char
{
    // Values of the placemark being read: first those kept as texts of its record (kRecordTexts).
    Name,
    Description,
    When,
    Begin,
    End,
    DisplayName,
    StyleUrl,
    Longitude,
    Latitude,
    Altitude,
    FieldValue,
    TrackWhen,
    Coordinates,
    TrackCoord,
    // Values of a folder, a link or a shared style, last, so that one comparison finds them.
    ContainerName,
    IconHref,
    StyleColor,
    PairKey,
    PairStyleUrl,
    LinkHref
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
    restartReading();
    m_frames.clear();
    m_firstWaiting = m_recordsUsed = m_placemarks = 0;
    m_styles.restart();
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
        startMarkup(frame, prefix, localName, attributes);
        m_frames.push_back(frame);
        return;
    } else if (localName == "Placemark") {
        startPlacemark();
        frame.role = Role::Placemark;
        frame.record = static_cast<std::uint32_t>(m_recordsUsed - 1);
        if (const std::string_view id = UnprefixedAttribute(attributes, "id"); !id.empty()) {
            m_records[frame.record].id = id;
        }
    } else if (DocumentContainers::Opens(localName)) {
        m_containers.open(localName);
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
            return parent.capturing(Capture::ContainerName, &m_containers.innermost().named);
        }
        if (localName == "Style" || localName == "StyleMap") {
            return sharedStyle(parent, localName, UnprefixedAttribute(attributes, "id"));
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
    case Role::Style:
    case Role::SubStyle:
    case Role::StyleIcon:
    case Role::StyleMap:
    case Role::StylePair:
        return styleChild(parent, localName);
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
        placemark.hasTimePrimitive = true;
        return parent.child(Role::TimeStamp);
    }
    if (localName == "TimeSpan") {
        placemark.hasTimePrimitive = true;
        return parent.child(Role::TimeSpan);
    }
    if (localName == "ExtendedData") {
        return parent.child(Role::ExtendedData);
    }
    if (localName == "styleUrl") {
        return parent.capturing(Capture::StyleUrl, &placemark.hasStyleUrl);
    }
    if (localName == "Style") {
        return parent.child(Role::Style);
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
    const GeometryChild child = GeometryChildOf(parent.geometry, localName);
    switch (child.part) {
    case GeometryPart::Coordinates:
        return parent.capturing(Capture::Coordinates);
    case GeometryPart::OuterBoundary:
    case GeometryPart::InnerBoundary: {
        Frame frame = parent.child(Role::Boundary);
        frame.outerBoundary = child.part == GeometryPart::OuterBoundary;
        return frame;
    }
    case GeometryPart::Member:
        return openGeometry(parent, child.member);
    case GeometryPart::TrackCoord:
        return parent.capturing(Capture::TrackCoord);
    case GeometryPart::TrackWhen:
        return parent.capturing(Capture::TrackWhen);
    case GeometryPart::Location:
        m_records[parent.record].clearLocation(); // of an earlier Model in the same MultiGeometry
        return parent.child(Role::Location);
    case GeometryPart::Other:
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

// A Style or StyleMap outside placemarks, which placemarks name by its id.
PlacemarkTable::Frame PlacemarkTable::sharedStyle(const Frame& parent, std::string_view localName, std::string_view id)
{
    Frame frame = parent.child(localName == "Style" ? Role::Style : Role::StyleMap);
    frame.record = kNoRecord;
    if (frame.role == Role::Style) {
        m_styles.startStyle(id);
    } else {
        m_styles.startStyleMap(id);
    }
    return frame;
}

PlacemarkTable::Frame PlacemarkTable::styleChild(const Frame& parent, std::string_view localName)
{
    const auto part = static_cast<StylePart>(parent.column);
    if (parent.role == Role::Style) {
        if (const std::optional<StylePart> subStyle = StylePartOf(localName)) {
            styleParts(parent).markPresent(*subStyle);
            Frame frame = parent.child(Role::SubStyle);
            frame.column = static_cast<std::uint32_t>(*subStyle);
            return frame;
        }
    } else if (parent.role == Role::SubStyle && part == StylePart::Icon && localName == "Icon") {
        return parent.child(Role::StyleIcon);
    } else if (parent.role == Role::SubStyle && part != StylePart::Icon && localName == "color") {
        return parent.capturing(Capture::StyleColor);
    } else if (parent.role == Role::StyleIcon && localName == "href") {
        return parent.capturing(Capture::IconHref);
    } else if (parent.role == Role::StyleMap && localName == "Pair") {
        m_pairKey.clear();
        m_pairStyleUrl.clear();
        return parent.child(Role::StylePair);
    } else if (parent.role == Role::StylePair && (localName == "key" || localName == "styleUrl")) {
        return parent.capturing(localName == "key" ? Capture::PairKey : Capture::PairStyleUrl);
    }
    return parent.child(Role::Other);
}

// The parts of the style a Style's element belongs to: the placemark's own, or a shared one.
StyleParts& PlacemarkTable::styleParts(const Frame& frame)
{
    return frame.record == kNoRecord ? m_styles.definedParts() : m_records[frame.record].ownStyle;
}

// `frame`, an ExtendedData field's element, with the column the field's name and its count in the
// placemark give it. A Data without a name is named by its displayName, known only at its end.
PlacemarkTable::Frame PlacemarkTable::withFieldColumn(Frame frame, char kind, std::span<const XmlAttribute> attributes)
{
    const std::string_view name = UnprefixedAttribute(attributes, "name");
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
        endMarkup(frame);
        break;
    case Role::Data:
        if (frame.column == kNamedAtItsEnd) {
            endUnnamedField(frame.record);
        }
        break;
    case Role::StylePair:
        if (m_pairKey == "normal") {
            m_styles.setNormal(m_pairStyleUrl);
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
        m_containers.close(m_links, *this);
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
    // Capture and Markup are the last roles: one comparison passes over every other element's text.
    if (m_frames.empty() || m_frames.back().role < Role::Capture) {
        return;
    }
    keepText(piece, m_frames.back().role == Role::Markup);
}

// The texts of a record that the captures from Name to Altitude keep, trimmed, in their order.
constexpr std::array<std::string PlacemarkRecord::*, 10> kRecordTexts = {
    &PlacemarkRecord::name,     &PlacemarkRecord::description, &PlacemarkRecord::timestamp,
    &PlacemarkRecord::begin,    &PlacemarkRecord::end,         &PlacemarkRecord::unnamedField,
    &PlacemarkRecord::styleUrl, &PlacemarkRecord::longitude,   &PlacemarkRecord::latitude,
    &PlacemarkRecord::altitude};

void PlacemarkTable::endCapture(const Frame& frame, std::string_view value)
{
    if (frame.capture >= Capture::ContainerName) {
        endOuterCapture(frame, value);
        return;
    }
    PlacemarkRecord& record = m_records[frame.record];
    if (frame.capture <= Capture::Altitude) {
        record.*kRecordTexts[static_cast<std::size_t>(frame.capture)] = TrimXmlBlanks(value);
        return;
    }
    switch (frame.capture) {
    case Capture::FieldValue:
        (frame.column == kNamedAtItsEnd ? record.unnamedFieldValue : record.field(frame.column)) = TrimXmlBlanks(value);
        break;
    case Capture::TrackWhen:
        record.trackEnd = TrimXmlBlanks(value);
        if (!record.hasTrackTime) {
            record.trackBegin = record.trackEnd;
            record.hasTrackTime = true;
        }
        break;
    case Capture::Coordinates:
        record.readCoordinates(value, frame.geometry);
        break;
    case Capture::TrackCoord:
        record.readTrackCoordinate(value);
        break;
    default:
        break;
    }
}

// The value of a folder, a link or a shared style.
void PlacemarkTable::endOuterCapture(const Frame& frame, std::string_view value)
{
    switch (frame.capture) {
    case Capture::ContainerName:
        m_containers.innermost().name = TrimXmlBlanks(value);
        return;
    case Capture::IconHref:
        styleParts(frame).set(StylePart::Icon, TrimXmlBlanks(value));
        return;
    case Capture::StyleColor:
        styleParts(frame).set(static_cast<StylePart>(frame.column), TrimXmlBlanks(value));
        return;
    case Capture::PairKey:
        m_pairKey = TrimXmlBlanks(value);
        return;
    case Capture::PairStyleUrl:
        m_pairStyleUrl = TrimXmlBlanks(value);
        return;
    case Capture::LinkHref:
        m_containers.innermost().href = TrimXmlBlanks(value);
        return;
    default:
        break;
    }
}

void PlacemarkTable::startPlacemark()
{
    // A placemark inside another keeps its record (some hundred bytes) until the outer one ends, as
    // its row comes after the outer one's. KML nests no placemarks, so a document that makes this
    // many wait is refused rather than let them take memory by its size.
    constexpr std::size_t kMostWaitingPlacemarks = 10000;
    if (m_recordsUsed - m_firstWaiting == kMostWaitingPlacemarks) {
        throw std::runtime_error("More than " + std::to_string(kMostWaitingPlacemarks) +
                                 " placemarks lie inside placemarks still open");
    }
    if (m_recordsUsed == m_records.size()) {
        m_records.emplace_back();
    }
    m_records[m_recordsUsed++].reset(++m_placemarks);
}

void PlacemarkTable::endPlacemark(std::size_t record)
{
    if (m_descriptionFields && !m_records[record].description.empty()) {
        addDescriptionFields(m_records[record], m_columns);
    }
    m_records[record].folder = m_containers.folderPath();
    m_records[record].done = true;
    // A placemark inside another waits for the row of the one that started first.
    while (m_firstWaiting < m_recordsUsed && m_records[m_firstWaiting].done) {
        m_writer.write(m_records[m_firstWaiting++], m_styles);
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

} // namespace plexaroute
