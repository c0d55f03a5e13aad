// SPDX-License-Identifier: MIT
#include "placemark_table.h"

#include "xml_chars.h"

#include <array>
#include <cstdint>
#include <stdexcept>
#include <utility>

namespace plexaroute {
namespace {

// The part of a style that a sub-style element gives, if any.
std::optional<StylePart> StylePartOf(std::string_view localName)
{
    // Only these three sub-styles give a part. Any other name, such as LabelStyle, gives nullopt,
    // and styleChild then makes it an Other frame.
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

PlacemarkTable::PlacemarkTable(TableRowSink& rows, std::string_view delimiter)
    : KmlFeatureReader(kFixedHeaders), m_writer(rows, delimiter)
{
}

PlacemarkTable::~PlacemarkTable() = default;

// The records vector is not emptied, so the records' strings keep their memory for the next
// document. No GPX owner or waypoint is left open.
void PlacemarkTable::restart()
{
    restartReading();
    m_firstWaiting = m_recordsUsed = m_placemarks = 0;
    m_styles.restart();
    m_writer.restart();
    m_gpx.restart();
    m_gpxOwner = m_gpxWaypoint = kNoRecord;
}

// The elements that the placemark table reads and the table of points does not: time spans and styles.
FeatureFrame PlacemarkTable::otherChild(const FeatureFrame& parent, std::string_view localName,
                                        std::span<const XmlAttribute> attributes)
{
    // Any element not matched below falls through to an Other frame after the switch.
    switch (parent.role) {
    case FeatureRole::Container:
        // Style and StyleMap are shared only directly under a container, where their id is how
        // placemarks name them.
        if (localName == "Style" || localName == "StyleMap") {
            return sharedStyle(parent, localName, UnprefixedAttribute(attributes, "id"));
        }
        break;
    case FeatureRole::Placemark: {
        PlacemarkRecord& placemark = m_records[parent.record];
        if (localName == "TimeStamp" || localName == "TimeSpan") {
            // The flag is set when the element opens, so an empty TimeStamp or TimeSpan still
            // counts.
            placemark.hasTimePrimitive = true;
            return parent.child(localName == "TimeStamp" ? FeatureRole::TimeStamp : FeatureRole::TimeSpan);
        }
        if (localName == "styleUrl") {
            return parent.capturing(FeatureCapture::StyleUrl, &placemark.hasStyleUrl);
        }
        if (localName == "Style") {
            return parent.child(FeatureRole::Style);
        }
        break;
    }
    case FeatureRole::TimeSpan:
        if (localName == "begin") {
            return parent.capturing(FeatureCapture::Begin, &m_records[parent.record].hasBegin);
        }
        if (localName == "end") {
            return parent.capturing(FeatureCapture::End, &m_records[parent.record].hasEnd);
        }
        break;
    case FeatureRole::Style:
    case FeatureRole::SubStyle:
    case FeatureRole::StyleIcon:
    case FeatureRole::StyleMap:
    case FeatureRole::StylePair:
        return styleChild(parent, localName);
    default:
        break;
    }
    return parent.child(FeatureRole::Other);
}

bool PlacemarkTable::takesGeometry(std::uint32_t record)
{
    PlacemarkRecord& placemark = m_records[record];
    // Only a placemark's first geometry is read. A second Point in the same placemark finds the
    // state Reading or Read and is refused.
    if (placemark.geometryState != PlacemarkRecord::GeometryState::None) {
        return false;
    }
    placemark.geometryState = PlacemarkRecord::GeometryState::Reading;
    return true;
}

void PlacemarkTable::openGeometry(const FeatureFrame& frame, bool outerRing)
{
    m_records[frame.record].geometry.open(frame.geometry, outerRing);
}

void PlacemarkTable::closeGeometry(const FeatureFrame& frame, bool whole)
{
    PlacemarkRecord& record = m_records[frame.record];
    record.geometry.close();
    // Only the outermost geometry's close passes `whole`. Closing a part inside a MultiGeometry
    // leaves the state at Reading.
    if (whole) {
        record.geometryState = PlacemarkRecord::GeometryState::Read;
    }
}

// A Style or StyleMap outside placemarks, which placemarks name by its id.
FeatureFrame PlacemarkTable::sharedStyle(const FeatureFrame& parent, std::string_view localName, std::string_view id)
{
    FeatureFrame frame = parent.child(localName == "Style" ? FeatureRole::Style : FeatureRole::StyleMap);
    // kNoRecord marks the style as shared, and styleParts sends its values to m_styles instead of
    // a placemark's ownStyle.
    frame.record = kNoRecord;
    if (frame.role == FeatureRole::Style) {
        m_styles.startStyle(id);
    } else {
        m_styles.startStyleMap(id);
    }
    return frame;
}

FeatureFrame PlacemarkTable::styleChild(const FeatureFrame& parent, std::string_view localName)
{
    // `column` holds a StylePart only for SubStyle frames, where it is set below; the other
    // branches do not use `part`.
    const auto part = static_cast<StylePart>(parent.column);
    if (parent.role == FeatureRole::Style) {
        if (const std::optional<StylePart> subStyle = StylePartOf(localName)) {
            styleParts(parent).markPresent(*subStyle);
            FeatureFrame frame = parent.child(FeatureRole::SubStyle);
            frame.column = static_cast<std::uint32_t>(*subStyle);
            return frame;
        }
    } else if (parent.role == FeatureRole::SubStyle && part == StylePart::Icon && localName == "Icon") {
        return parent.child(FeatureRole::StyleIcon);
    } else if (parent.role == FeatureRole::SubStyle && part != StylePart::Icon && localName == "color") {
        return parent.capturing(FeatureCapture::StyleColor);
    } else if (parent.role == FeatureRole::StyleIcon && localName == "href") {
        return parent.capturing(FeatureCapture::IconHref);
    } else if (parent.role == FeatureRole::StyleMap && localName == "Pair") {
        // Both are cleared at each Pair, so a Pair without a key or styleUrl does not reuse the
        // previous Pair's values.
        m_pairKey.clear();
        m_pairStyleUrl.clear();
        return parent.child(FeatureRole::StylePair);
    } else if (parent.role == FeatureRole::StylePair && (localName == "key" || localName == "styleUrl")) {
        return parent.capturing(localName == "key" ? FeatureCapture::PairKey : FeatureCapture::PairStyleUrl);
    }
    return parent.child(FeatureRole::Other);
}

// The parts of the style a Style's element belongs to: the placemark's own, or a shared one.
StyleParts& PlacemarkTable::styleParts(const FeatureFrame& frame)
{
    return frame.record == kNoRecord ? m_styles.definedParts() : m_records[frame.record].ownStyle;
}

void PlacemarkTable::endOther(const FeatureFrame& frame)
{
    // Only the "normal" Pair sets the map's style; any other key, such as "highlight", is dropped.
    if (frame.role == FeatureRole::StylePair && m_pairKey == "normal") {
        m_styles.setNormal(m_pairStyleUrl);
    }
}

// The texts of a record that the captures from Name to Altitude keep, trimmed, in their order.
constexpr std::array<std::string PlacemarkRecord::*, 10> kRecordTexts = {
    &PlacemarkRecord::name,     &PlacemarkRecord::description, &PlacemarkRecord::timestamp,
    &PlacemarkRecord::begin,    &PlacemarkRecord::end,         &PlacemarkRecord::unnamedField,
    &PlacemarkRecord::styleUrl, &PlacemarkRecord::longitude,   &PlacemarkRecord::latitude,
    &PlacemarkRecord::altitude};

void PlacemarkTable::endCapture(const FeatureFrame& frame, std::string_view value)
{
    // This relies on the order of FeatureCapture: every capture from IconHref on is a style
    // capture. It also relies on the captures from Name to Altitude being 0 to 9 in the order of
    // kRecordTexts, so that Begin, for example, index 3, writes record.begin.
    if (frame.capture >= FeatureCapture::IconHref) {
        endStyleCapture(frame, value); // of a shared style too, outside every placemark
        return;
    }
    PlacemarkRecord& record = m_records[frame.record];
    if (frame.capture <= FeatureCapture::Altitude) {
        record.*kRecordTexts[static_cast<std::size_t>(frame.capture)] = TrimXmlBlanks(value);
        return;
    }
    switch (frame.capture) {
    case FeatureCapture::TrackWhen:
        // Each `when` overwrites the end and only the first sets the begin. For example, whens t1,
        // t2 and t3 give begin t1 and end t3.
        record.trackEnd = TrimXmlBlanks(value);
        if (!record.hasTrackTime) {
            record.trackBegin = record.trackEnd;
            record.hasTrackTime = true;
        }
        break;
    case FeatureCapture::Coordinates:
        // The geometry type is passed so that a Point's coordinates holding more than one tuple
        // make the record unreadable.
        record.readCoordinates(value, frame.geometry);
        break;
    case FeatureCapture::TrackCoord:
        record.readTrackCoordinate(value);
        break;
    default:
        break;
    }
}

// The value of a shared style, or of a placemark's own.
void PlacemarkTable::endStyleCapture(const FeatureFrame& frame, std::string_view value)
{
    switch (frame.capture) {
    case FeatureCapture::IconHref:
        styleParts(frame).set(StylePart::Icon, TrimXmlBlanks(value));
        return;
    case FeatureCapture::StyleColor:
        styleParts(frame).set(static_cast<StylePart>(frame.column), TrimXmlBlanks(value));
        return;
    case FeatureCapture::PairKey:
        m_pairKey = TrimXmlBlanks(value);
        return;
    case FeatureCapture::PairStyleUrl:
        m_pairStyleUrl = TrimXmlBlanks(value);
        return;
    default:
        break;
    }
}

std::uint32_t PlacemarkTable::startPlacemark(std::span<const XmlAttribute> attributes)
{
    // A placemark inside another keeps its record (some hundred bytes) until the outer one ends, as
    // its row comes after the outer one's. KML nests no placemarks, so a document that makes this
    // many wait is refused rather than let them take memory by its size.
    constexpr std::size_t kMostWaitingPlacemarks = 10000;
    // The difference counts records not yet written. With 10000 waiting, the next placemark throws
    // before any memory is taken.
    if (m_recordsUsed - m_firstWaiting == kMostWaitingPlacemarks) {
        throw std::runtime_error("More than " + std::to_string(kMostWaitingPlacemarks) +
                                 " placemarks lie inside placemarks still open");
    }
    // The vector grows only when every slot is in use; otherwise a written record is reused.
    if (m_recordsUsed == m_records.size()) {
        m_records.emplace_back();
    }
    PlacemarkRecord& record = m_records[m_recordsUsed];
    // m_placemarks is not reset with the indexes, so placemarks are numbered from 1 through the
    // whole file.
    record.reset(++m_placemarks);
    // An empty id leaves the id that reset cleared.
    if (const std::string_view id = UnprefixedAttribute(attributes, "id"); !id.empty()) {
        record.id = id;
    }
    // The index into m_records is the handle that frames carry as `record`.
    return static_cast<std::uint32_t>(m_recordsUsed++);
}

void PlacemarkTable::endPlacemark(std::uint32_t record)
{
    PlacemarkRecord& placemark = m_records[record];
    if (m_descriptionFields && !placemark.description.empty()) {
        addDescriptionFields(placemark);
    }
    // The folder path is taken when the placemark ends.
    placemark.folder = m_containers.folderPath();
    placemark.done = true;
    // A placemark inside another waits for the row of the one that started first.
    while (m_firstWaiting < m_recordsUsed && m_records[m_firstWaiting].done) {
        // Rows are written in start order. If outer A is at 0 and inner B at 1 and B ends first,
        // nothing is written because A is not done; when A ends, A and then B are written.
        m_writer.write(m_records[m_firstWaiting++], m_styles);
    }
    // Once every record is written the indexes go back to 0, so the next placemarks reuse the
    // slots from the start.
    if (m_firstWaiting == m_recordsUsed) {
        m_firstWaiting = m_recordsUsed = 0;
    }
}

std::vector<std::string> PlacemarkTable::notices() const
{
    std::vector<std::string> notices;
    m_writer.appendNotices(notices, m_columns.headers());
    // The writer's notices come first, and "No placemarks." is added only when none was started.
    if (m_placemarks == 0) {
        notices.emplace_back("No placemarks.");
    }
    return notices;
}

template class KmlFeatureReader<PlacemarkTable>;

} // namespace plexaroute
