// SPDX-License-Identifier: MIT
#pragma once

#include "point_record.h"
#include "table_columns.h"
#include "xml_events.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace plexaroute {

// Reads the points of a GPX document (1.0 or 1.1, any namespace) into a PointRecord, one point at
// a time: each `wpt`, `rtept` and `trkpt` is a record of one point, named after its `wpt`, `rte` or
// `trk`, its part the number of its `trkseg` (1 for a waypoint or a route), its time from `time`,
// its altitude from `ele`, and a column for each other child holding text and each element of its
// `extensions` that holds text, by local name.
class GpxPoints
{
public:
    GpxPoints(PointRecord& record, TableColumns& columns) : m_record(record), m_columns(columns) {}
    void restart();

    void startElement(std::string_view localName, std::span<const XmlAttribute> attributes);
    // True when the element that ends is a point, whose record is complete now.
    bool endElement();
    void text(std::string_view piece);

private:
    enum class Role : unsigned char
    {
        Other,
        Owner,      // a rte or trk
        Segment,    // a trkseg
        Point,      // a wpt, rtept or trkpt
        Extensions, // a point's extensions, and the elements in it
        Capture,    // a child of a point or an owner whose text is a value
        InValue     // an element inside a value, whose text is part of it
    };
    struct Frame
    {
        Role role = Role::Other;
        std::string name; // Capture and Extensions: the local name
        std::size_t captureStart = 0;
    };

    void startPoint(std::string_view localName, std::span<const XmlAttribute> attributes);
    void endValue(const Frame& frame, std::string_view value);

    PointRecord& m_record;
    TableColumns& m_columns;
    std::vector<Frame> m_frames;
    std::string m_capture; // character data of the open captured elements, innermost last
    std::string m_ownerName;
    std::size_t m_points = 0;      // records started, for notices
    std::size_t m_segment = 0;     // of the open trk
    std::size_t m_pointNumber = 0; // within the open rte or trkseg
    bool m_waypoint = false;       // the open point is a wpt
};

} // namespace plexaroute
