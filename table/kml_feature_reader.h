// SPDX-License-Identifier: MIT
#pragma once

#include "description_fields.h"
#include "document_links.h"
#include "geometry_wkt.h"
#include "markup_writer.h"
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
    Capture,     // an element whose own character data is a value
    Markup       // an element inside a description, written back into it as XML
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
//   Record& record(index)                     with name, description, hasName, hasDescription,
//                                             hasWhen, hasLongitude, hasLatitude, hasAltitude,
//                                             occurrences, unnamedField, unnamedFieldValue, field(column)
//   bool takesGeometry(record)                whether a geometry starting now is read
//   void openGeometry(frame, outerRing), closeGeometry(frame), endLocation(frame)
//   FeatureFrame otherChild(parent, localName, attributes)   the elements only this form reads
//   void endOther(frame)                      the end of a StylePair or an Array
//   void endCapture(frame, value)             a placemark's value, or one of a shared style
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
                      std::span<const XmlAttribute> attributes) override
    {
        const FeatureFrame parent = m_frames.empty() ? FeatureFrame{} : m_frames.back();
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

    void endElement() override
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
        default:
            break;
        }
    }

    void text(std::string_view piece) override
    {
        // Capture and Markup are the last roles: one comparison passes over every other element's text.
        if (m_frames.empty() || m_frames.back().role < FeatureRole::Capture) {
            return;
        }
        if (m_frames.back().role == FeatureRole::Markup) {
            AppendEscapedText(m_capture, piece);
        } else {
            m_capture.append(piece);
        }
    }
    void cdata(std::string_view piece, bool) override { text(piece); }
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
            m_containers.innermost().name = TrimXmlBlanks(value);
        } else {
            m_containers.innermost().href = TrimXmlBlanks(value);
        }
    }

    std::string m_capture; // character data of the open captured elements, innermost last
    DocumentLinks* m_links = nullptr;
    UpdateScope m_updateScope;
    std::vector<DescriptionField> m_fieldsRead; // of the last description, kept for its memory
};

} // namespace plexaroute
