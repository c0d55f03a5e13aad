// SPDX-License-Identifier: MIT
#pragma once

#include "description_fields.h"
#include "document_links.h"
#include "geometry_wkt.h"
#include "table_columns.h"
#include "xml_chars.h"
#include "xml_events.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace plexaroute {

// Writes elements back as XML text, for markup that a value holds as elements (HTML written into
// a description without a CDATA section): a start tag with its attributes, text escaped where XML
// needs it, and the end tag.
void AppendStartTag(std::string& out, std::string_view prefix, std::string_view localName,
                    std::span<const XmlAttribute> attributes);
// Appends the end tag of the start tag that begins at `tagStart` of `out`; an element that holds
// nothing becomes an empty-element tag.
void AppendEndTag(std::string& out, std::size_t tagStart, std::size_t tagLength);
void AppendEscapedText(std::string& out, std::string_view text);

// What an element is to a table form that reads KML features. The roles from Style to Array are
// read by one form only; Capture and Markup come last, so that one comparison finds the elements
// whose character data is kept.
enum class FeatureRole : unsigned char
{
    Other, // an element no form reads (its descendants may still be placemarks)
    Container,
    Link, // a NetworkLink's Link or Url
    Placemark,
    TimeStamp,
    TimeSpan,
    ExtendedData,
    Data,
    SchemaData,
    Geometry,
    Boundary,
    Location,
    Style,       // a Style: the placemark's own when in a placemark, else a shared one
    SubStyle,    // its IconStyle, LineStyle or PolyStyle, the part in `column`
    StyleIcon,   // an IconStyle's Icon
    StyleMap,    // a shared StyleMap
    StylePair,   // its Pair
    TrackData,   // a track's ExtendedData
    TrackSchema, // its SchemaData
    Array,       // a SimpleArrayData, its column in `column`
    Root,        // the parent of the root element, which is never open
    Capture,     // an element whose own character data is a value
    Markup,      // an element inside a description, written back into it as XML
    Gpx          // an element of a GPX document, which the form reads through a GpxReader
};

enum class FeatureCapture : unsigned char
{
    // Values of the placemark being read: first those the forms keep as texts of its record.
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
    TrackWhen,
    Coordinates,
    TrackCoord,
    ArrayValue,
    // Values of a shared style, or of a placemark's own.
    IconHref,
    StyleColor,
    PairKey,
    PairStyleUrl,
    // Values every form keeps alike, last, so that one comparison tells them from the form's own.
    FieldValue,
    ContainerName,
    LinkHref
};

inline constexpr std::uint32_t kNoRecord = static_cast<std::uint32_t>(-1);

// One open element, as a table form reads it.
struct FeatureFrame
{
    // A Data field named by its displayName, known only at its end.
    static constexpr std::uint32_t kNamedAtItsEnd = static_cast<std::uint32_t>(-1);

    FeatureRole role = FeatureRole::Other;
    FeatureCapture capture = FeatureCapture::Name;
    GeometryType geometry = GeometryType::Point; // Geometry, and the Coordinates within one
    bool outerBoundary = false;                  // Boundary
    std::uint32_t record = kNoRecord;            // the innermost open placemark
    std::uint32_t column = 0;                    // Data, SimpleData, SubStyle, Array and their values
    std::uint32_t tagLength = 0;                 // Markup: of its start tag
    std::size_t captureStart = 0;                // Capture: where its character data starts; Markup: its start tag

    // A child of this element's, in the same placemark and geometry.
    FeatureFrame child(FeatureRole childRole) const
    {
        FeatureFrame frame = *this;
        frame.role = childRole;
        return frame;
    }
    // A child whose character data is the value `what`; when `taken` is given, only the first
    // such child is read.
    FeatureFrame capturing(FeatureCapture what, bool* taken = nullptr) const
    {
        FeatureFrame frame = child(taken && *taken ? FeatureRole::Other : FeatureRole::Capture);
        frame.capture = what;
        if (taken) {
            *taken = true;
        }
        return frame;
    }
};

// Tells every table form what the elements of a KML document are: containers and the documents
// their NetworkLinks bring in, placemarks (not those an Update edits), their names, descriptions
// (with the markup inside kept as XML), times, ExtendedData fields and the parts of their first
// geometry. `Form` keeps what it reads in records of its own, through these members:
//   std::uint32_t startPlacemark(attributes)  the record of a new placemark, or kNoRecord: not read
//   void endPlacemark(record)
//   Record& record(index)                     with description, hasName, hasDescription, hasWhen,
//                                             hasLongitude, hasLatitude, hasAltitude, occurrences,
//                                             unnamedField, unnamedFieldValue, field(column), clearLocation()
//   bool takesGeometry(record)                whether a geometry starting now is read
//   void openGeometry(frame, outerRing), endLocation(frame)
//   void closeGeometry(frame, whole)          `whole`: the placemark's geometry, not a part of it
//   FeatureFrame otherChild(parent, localName, attributes)   the elements only this form reads
//   void endOther(frame)                      the end of a StylePair or an Array
//   void endCapture(frame, value)             a placemark's value, or one of a shared style
//   startGpxElement(localName, attributes), endGpxElement(), gpxText(piece)   a GPX document's events
//   static constexpr bool kReadsDescriptions  whether descriptions are read without their fields
template <class Form> class KmlFeatureReader : public XmlConsumer
{
public:
    explicit KmlFeatureReader(std::span<const std::string_view> fixedHeaders) : m_columns(fixedHeaders) {}

    // Follows the NetworkLinks of the document through `links`: a linked document's features are
    // read where the link stands, the link's name added to their folder path. Without, none is followed.
    void followLinks(DocumentLinks* links) { m_links = links; }
    // Adds a column for each field a placemark's description holds in its HTML (ReadDescriptionFields),
    // after the placemark's ExtendedData columns.
    void readDescriptionFields(bool read) { m_descriptionFields = read; }

    void startElement(std::string_view prefix, std::string_view localName,
                      std::span<const XmlAttribute> attributes) override;
    void endElement() override;
    void text(std::string_view piece) override;
    void cdata(std::string_view piece, bool) override { KmlFeatureReader::text(piece); }
    void comment(std::string_view) override {}
    void processingInstruction(std::string_view, std::string_view) override {}

protected:
    // Forgets what was read of the document, and lets every linked document be read again.
    void restartReading()
    {
        m_frames.clear();
        m_capture.clear();
        m_containers.clear();
        m_updateScope.restart();
        m_columns.restart();
        if (m_links) {
            m_links->restart();
        }
    }
    // Adds to `record` the fields its description holds, each in its column.
    template <class Record> void addDescriptionFields(Record& record)
    {
        m_fieldsRead.clear();
        ReadDescriptionFields(record.description, m_fieldsRead);
        for (const auto& [name, value] : m_fieldsRead) {
            record.field(m_columns.fieldColumn('H', name, record.occurrences)) = value;
        }
    }

    std::deque<FeatureFrame> m_frames; // a deque: a deep document grows it without copying it
    DocumentContainers m_containers;
    TableColumns m_columns;
    bool m_descriptionFields = false;

private:
    Form& form() { return static_cast<Form&>(*this); }

    FeatureFrame childFrame(const FeatureFrame& parent, std::string_view localName,
                            std::span<const XmlAttribute> attributes)
    {
        switch (parent.role) {
        case FeatureRole::Container:
            if (localName == "name") {
                return parent.capturing(FeatureCapture::ContainerName, &m_containers.innermost().named);
            }
            if (m_containers.innermost().link && (localName == "Link" || localName == "Url")) {
                return parent.child(FeatureRole::Link);
            }
            return form().otherChild(parent, localName, attributes);
        case FeatureRole::Link:
            if (localName == "href") {
                return parent.capturing(FeatureCapture::LinkHref);
            }
            break;
        case FeatureRole::Placemark:
            return placemarkChild(parent, localName, attributes);
        case FeatureRole::TimeStamp:
            if (localName == "when") {
                return parent.capturing(FeatureCapture::When, &form().record(parent.record).hasWhen);
            }
            break;
        case FeatureRole::ExtendedData:
            if (localName == "Data") {
                return withFieldColumn(parent.child(FeatureRole::Data), 'D', attributes);
            }
            if (localName == "SchemaData") {
                return parent.child(FeatureRole::SchemaData);
            }
            break;
        case FeatureRole::Data:
            if (localName == "value") {
                return parent.capturing(FeatureCapture::FieldValue);
            }
            if (localName == "displayName" && parent.column == FeatureFrame::kNamedAtItsEnd) {
                return parent.capturing(FeatureCapture::DisplayName);
            }
            break;
        case FeatureRole::SchemaData:
            if (localName == "SimpleData") {
                return withFieldColumn(parent.capturing(FeatureCapture::FieldValue), 'S', attributes);
            }
            break;
        case FeatureRole::Geometry:
            return geometryChild(parent, localName, attributes);
        case FeatureRole::Boundary:
            if (localName == "LinearRing") {
                return openGeometry(parent, GeometryType::LinearRing, parent.outerBoundary);
            }
            break;
        case FeatureRole::Location:
            return locationChild(parent, localName);
        case FeatureRole::Root:
        case FeatureRole::Gpx:
            if (parent.role == FeatureRole::Gpx || localName == "gpx") {
                form().startGpxElement(localName, attributes);
                return parent.child(FeatureRole::Gpx);
            }
            break;
        default:
            return form().otherChild(parent, localName, attributes);
        }
        return parent.child(FeatureRole::Other);
    }

    FeatureFrame placemarkChild(const FeatureFrame& parent, std::string_view localName,
                                std::span<const XmlAttribute> attributes)
    {
        auto& placemark = form().record(parent.record);
        if (localName == "name") {
            return parent.capturing(FeatureCapture::Name, &placemark.hasName);
        }
        if (localName == "description" && (Form::kReadsDescriptions || m_descriptionFields)) {
            return parent.capturing(FeatureCapture::Description, &placemark.hasDescription);
        }
        if (localName == "ExtendedData") {
            return parent.child(FeatureRole::ExtendedData);
        }
        const std::optional<GeometryType> geometry = GeometryTypeOf(localName);
        if (geometry && form().takesGeometry(parent.record)) {
            return openGeometry(parent, *geometry);
        }
        return form().otherChild(parent, localName, attributes);
    }

    FeatureFrame geometryChild(const FeatureFrame& parent, std::string_view localName,
                               std::span<const XmlAttribute> attributes)
    {
        const GeometryChild child = GeometryChildOf(parent.geometry, localName);
        switch (child.part) {
        case GeometryPart::Coordinates:
            return parent.capturing(FeatureCapture::Coordinates);
        case GeometryPart::OuterBoundary:
        case GeometryPart::InnerBoundary: {
            FeatureFrame frame = parent.child(FeatureRole::Boundary);
            frame.outerBoundary = child.part == GeometryPart::OuterBoundary;
            return frame;
        }
        case GeometryPart::Member:
            return openGeometry(parent, child.member);
        case GeometryPart::TrackCoord:
            return parent.capturing(FeatureCapture::TrackCoord);
        case GeometryPart::TrackWhen:
            return parent.capturing(FeatureCapture::TrackWhen);
        case GeometryPart::Location:
            form().record(parent.record).clearLocation(); // of an earlier Model in the same MultiGeometry
            return parent.child(FeatureRole::Location);
        case GeometryPart::Other:
            break;
        }
        return form().otherChild(parent, localName, attributes);
    }

    FeatureFrame locationChild(const FeatureFrame& parent, std::string_view localName)
    {
        auto& record = form().record(parent.record);
        if (localName == "longitude") {
            return parent.capturing(FeatureCapture::Longitude, &record.hasLongitude);
        }
        if (localName == "latitude") {
            return parent.capturing(FeatureCapture::Latitude, &record.hasLatitude);
        }
        if (localName == "altitude") {
            return parent.capturing(FeatureCapture::Altitude, &record.hasAltitude);
        }
        return parent.child(FeatureRole::Other);
    }

    FeatureFrame openGeometry(const FeatureFrame& parent, GeometryType type, bool outerRing = false)
    {
        FeatureFrame frame = parent.child(FeatureRole::Geometry);
        frame.geometry = type;
        form().openGeometry(frame, outerRing);
        return frame;
    }

    // `frame`, an ExtendedData field's element, with the column the field's name and its count in the
    // placemark give it. A Data without a name is named by its displayName, known only at its end.
    FeatureFrame withFieldColumn(FeatureFrame frame, char kind, std::span<const XmlAttribute> attributes)
    {
        const std::string_view name = UnprefixedAttribute(attributes, "name");
        auto& record = form().record(frame.record);
        if (kind == 'D' && name.empty()) {
            frame.column = FeatureFrame::kNamedAtItsEnd;
            record.unnamedField.clear();
            record.unnamedFieldValue.clear();
            return frame;
        }
        frame.column = static_cast<std::uint32_t>(m_columns.fieldColumn(kind, name, record.occurrences));
        return frame;
    }

    // A value every form keeps alike: an ExtendedData field's, a container's name, a link's href.
    void endSharedCapture(const FeatureFrame& frame, std::string_view value)
    {
        if (frame.capture == FeatureCapture::FieldValue) {
            auto& record = form().record(frame.record);
            (frame.column == FeatureFrame::kNamedAtItsEnd ? record.unnamedFieldValue : record.field(frame.column)) =
                TrimXmlBlanks(value);
        } else if (frame.capture == FeatureCapture::ContainerName) {
            m_containers.nameInnermost(TrimXmlBlanks(value));
        } else {
            m_containers.innermost().href = TrimXmlBlanks(value);
        }
    }

    std::string m_capture; // character data of the open captured elements, innermost last
    DocumentLinks* m_links = nullptr;
    UpdateScope m_updateScope;
    std::vector<DescriptionField> m_fieldsRead; // of the last description, kept for its memory
};

template <class Form>
void KmlFeatureReader<Form>::startElement(std::string_view prefix, std::string_view localName,
                                          std::span<const XmlAttribute> attributes)
{
    const FeatureFrame parent = m_frames.empty() ? FeatureFrame{}.child(FeatureRole::Root) : m_frames.back();
    m_updateScope.startElement(localName);
    FeatureFrame frame;
    std::uint32_t record = kNoRecord;
    if (m_updateScope.inside()) {
        // frame stays an Other outside every placemark
    } else if (parent.role == FeatureRole::Markup ||
               (parent.role == FeatureRole::Capture && parent.capture == FeatureCapture::Description)) {
        frame = parent.child(FeatureRole::Markup);
        frame.captureStart = m_capture.size();
        AppendStartTag(m_capture, prefix, localName, attributes);
        frame.tagLength = static_cast<std::uint32_t>(m_capture.size() - frame.captureStart);
        m_frames.push_back(frame);
        return;
    } else if (localName == "Placemark" && (record = form().startPlacemark(attributes)) != kNoRecord) {
        frame.role = FeatureRole::Placemark;
        frame.record = record;
    } else if (DocumentContainers::Opens(localName)) {
        m_containers.open(localName);
        frame = parent.child(FeatureRole::Container);
    } else {
        frame = childFrame(parent, localName, attributes);
    }
    frame.captureStart = m_capture.size();
    m_frames.push_back(frame);
}

template <class Form> void KmlFeatureReader<Form>::endElement()
{
    const FeatureFrame frame = m_frames.back();
    m_frames.pop_back();
    m_updateScope.endElement();
    switch (frame.role) {
    case FeatureRole::Markup:
        AppendEndTag(m_capture, frame.captureStart, frame.tagLength);
        break;
    case FeatureRole::Capture: {
        const std::string_view value = std::string_view(m_capture).substr(frame.captureStart);
        if (frame.capture < FeatureCapture::FieldValue) {
            form().endCapture(frame, value);
        } else {
            endSharedCapture(frame, value);
        }
        m_capture.resize(frame.captureStart);
        break;
    }
    case FeatureRole::Data:
        if (frame.column == FeatureFrame::kNamedAtItsEnd) {
            auto& record = form().record(frame.record);
            record.field(m_columns.fieldColumn('D', record.unnamedField, record.occurrences))
                .swap(record.unnamedFieldValue);
        }
        break;
    case FeatureRole::Geometry:
        form().closeGeometry(frame, m_frames.back().role == FeatureRole::Placemark);
        break;
    case FeatureRole::Location:
        form().endLocation(frame);
        break;
    case FeatureRole::Container:
        m_containers.close(m_links, *this);
        break;
    case FeatureRole::Placemark:
        form().endPlacemark(frame.record);
        break;
    case FeatureRole::StylePair:
    case FeatureRole::Array:
        form().endOther(frame);
        break;
    case FeatureRole::Gpx:
        form().endGpxElement();
        break;
    default:
        break;
    }
}

template <class Form> void KmlFeatureReader<Form>::text(std::string_view piece)
{
    // Capture and Markup are the last roles: one comparison passes over every other element's text.
    if (m_frames.empty() || m_frames.back().role < FeatureRole::Capture) {
        return;
    }
    if (m_frames.back().role == FeatureRole::Capture) {
        m_capture.append(piece);
    } else if (m_frames.back().role == FeatureRole::Markup) {
        AppendEscapedText(m_capture, piece);
    } else {
        form().gpxText(piece);
    }
}

// Tells a table form what the elements of a GPX document (1.0 or 1.1, in any namespace or none) are:
// the waypoints (`wpt`), the routes and tracks (`rte`, `trk`: their owners) with their route points
// and track points in the track's segments, and the values of each: the text of a child, or of an
// element inside its `extensions`, by local name. `Form` is told through these members:
//   void startGpxOwner(localName), endGpxOwner(), startGpxSegment(), endGpxSegment()
//   void startGpxPoint(localName, longitude, latitude), endGpxPoint()
//   void gpxValue(ofPoint, localName, value)   trimmed and not empty
template <class Form> class GpxReader
{
public:
    explicit GpxReader(Form& form) : m_form(form) {}
    void restart();
    void startElement(std::string_view localName, std::span<const XmlAttribute> attributes);
    void endElement();
    void text(std::string_view piece);

private:
    enum class Role : unsigned char
    {
        Other,
        Owner,      // a rte or trk
        Segment,    // a trkseg
        Point,      // a wpt, rtept or trkpt
        Extensions, // the extensions of a point or an owner, and the elements in it
        Capture,    // a child of a point or an owner whose text is a value
        InValue     // an element inside a value, whose text is part of it
    };
    struct Frame
    {
        Role role = Role::Other;
        std::string name; // the local name
        std::size_t captureStart = 0;
    };

    void endValue(const Frame& frame, std::string_view value);

    Form& m_form;
    std::vector<Frame> m_frames;
    std::string m_capture; // character data of the open captured elements, innermost last
};

template <class Form> void GpxReader<Form>::restart()
{
    m_frames.clear();
    m_capture.clear();
}

template <class Form>
void GpxReader<Form>::startElement(std::string_view localName, std::span<const XmlAttribute> attributes)
{
    const Role parent = m_frames.empty() ? Role::Other : m_frames.back().role;
    Frame frame;
    if (parent == Role::Capture || parent == Role::InValue) {
        frame.role = Role::InValue;
    } else if (parent == Role::Extensions ||
               ((parent == Role::Point || parent == Role::Owner) && localName == "extensions")) {
        frame.role = Role::Extensions;
    } else if (parent == Role::Point) {
        frame.role = Role::Capture;
    } else if (localName == "trkseg" && parent == Role::Owner) {
        frame.role = Role::Segment;
        m_form.startGpxSegment();
    } else if (localName == "wpt" ||
               ((localName == "rtept" || localName == "trkpt") && (parent == Role::Owner || parent == Role::Segment))) {
        frame.role = Role::Point;
        m_form.startGpxPoint(localName, TrimXmlBlanks(UnprefixedAttribute(attributes, "lon")),
                             TrimXmlBlanks(UnprefixedAttribute(attributes, "lat")));
    } else if (parent == Role::Owner) {
        frame.role = Role::Capture;
    } else if (localName == "rte" || localName == "trk") {
        frame.role = Role::Owner;
        m_form.startGpxOwner(localName);
    }
    frame.name = localName;
    frame.captureStart = m_capture.size();
    m_frames.push_back(std::move(frame));
}

template <class Form> void GpxReader<Form>::endElement()
{
    const Frame frame = std::move(m_frames.back());
    m_frames.pop_back();
    switch (frame.role) {
    case Role::Capture:
    case Role::Extensions:
        endValue(frame, TrimXmlBlanks(std::string_view(m_capture).substr(frame.captureStart)));
        m_capture.resize(frame.captureStart);
        break;
    case Role::Point:
        m_form.endGpxPoint();
        break;
    case Role::Segment:
        m_form.endGpxSegment();
        break;
    case Role::Owner:
        m_form.endGpxOwner();
        break;
    default:
        break;
    }
}

template <class Form> void GpxReader<Form>::text(std::string_view piece)
{
    // Extensions, Capture and InValue are the last roles: one comparison passes over the rest.
    if (!m_frames.empty() && m_frames.back().role >= Role::Extensions) {
        m_capture.append(piece);
    }
}

template <class Form> void GpxReader<Form>::endValue(const Frame& frame, std::string_view value)
{
    if (value.empty() || (frame.role == Role::Extensions && frame.name == "extensions")) {
        return;
    }
    // The point or owner the value belongs to is the innermost open one.
    for (auto open = m_frames.rbegin(); open != m_frames.rend(); ++open) {
        if (open->role == Role::Point || open->role == Role::Owner) {
            m_form.gpxValue(open->role == Role::Point, frame.name, value);
            return;
        }
    }
}

} // namespace plexaroute
