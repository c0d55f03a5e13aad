// SPDX-License-Identifier: MIT
#include "gpx_points.h"

#include "xml_chars.h"

namespace plexaroute {
void GpxPoints::restart()
{
    m_frames.clear();
    m_capture.clear();
    m_ownerName.clear();
    m_points = m_segment = m_pointNumber = 0;
}

void GpxPoints::startElement(std::string_view localName, std::span<const XmlAttribute> attributes)
{
    const Role parent = m_frames.empty() ? Role::Other : m_frames.back().role;
    Frame frame;
    if (parent == Role::Point || parent == Role::Extensions) {
        frame.role = parent == Role::Point && localName != "extensions" ? Role::Capture : Role::Extensions;
        frame.name = localName;
    } else if (parent == Role::Owner && localName == "name") {
        frame.role = Role::Capture;
        frame.name = localName;
    } else if (parent == Role::Capture || parent == Role::InValue) {
        frame.role = Role::InValue;
    } else if (localName == "rte" || localName == "trk") {
        frame.role = Role::Owner;
        m_ownerName.clear();
        m_segment = 0;
        m_pointNumber = 0;
    } else if (localName == "trkseg" && parent == Role::Owner) {
        frame.role = Role::Segment;
        ++m_segment;
        m_pointNumber = 0;
    } else if (localName == "wpt" ||
               ((localName == "rtept" || localName == "trkpt") && (parent == Role::Owner || parent == Role::Segment))) {
        frame.role = Role::Point;
        startPoint(localName, attributes);
    }
    frame.captureStart = m_capture.size();
    m_frames.push_back(std::move(frame));
}

void GpxPoints::startPoint(std::string_view localName, std::span<const XmlAttribute> attributes)
{
    m_waypoint = localName == "wpt";
    m_record.reset(++m_points);
    m_record.name = m_waypoint ? std::string_view() : std::string_view(m_ownerName);
    m_record.parts = localName == "trkpt" ? m_segment : 1;
    PointCells& point = m_record.newPoint();
    point.part = m_record.parts;
    point.point = m_waypoint ? 1 : ++m_pointNumber;
    point.ownTime = true;
    point.longitude = TrimXmlBlanks(UnprefixedAttribute(attributes, "lon"));
    point.latitude = TrimXmlBlanks(UnprefixedAttribute(attributes, "lat"));
}

bool GpxPoints::endElement()
{
    const Frame frame = std::move(m_frames.back());
    m_frames.pop_back();
    if (frame.role == Role::Capture || frame.role == Role::Extensions) {
        endValue(frame, TrimXmlBlanks(std::string_view(m_capture).substr(frame.captureStart)));
        m_capture.resize(frame.captureStart);
    }
    if (frame.role != Role::Point) {
        return false;
    }
    m_record.keepPoint();
    return true;
}

void GpxPoints::text(std::string_view piece)
{
    // Extensions, Capture and InValue are the last roles: one comparison passes over the rest.
    if (!m_frames.empty() && m_frames.back().role >= Role::Extensions) {
        m_capture.append(piece);
    }
}

void GpxPoints::endValue(const Frame& frame, std::string_view value)
{
    const Role parent = m_frames.back().role;
    if (parent == Role::Owner) {
        m_ownerName = value;
    } else if (value.empty() || (frame.role == Role::Extensions && frame.name == "extensions")) {
        // an element that holds only other elements gives no column
    } else if (frame.name == "time" && parent == Role::Point) {
        m_record.openPoint().time = value;
    } else if (frame.name == "ele" && parent == Role::Point) {
        m_record.openPoint().altitude = value;
    } else if (frame.name == "name" && parent == Role::Point && m_waypoint) {
        m_record.name = value;
    } else {
        m_record.field(m_columns.fieldColumn('G', frame.name, m_record.occurrences)) = value;
    }
}

} // namespace plexaroute
